// The loader's choice of a line: port, rate, parity, data bits, stop bits and line mode, as the
// settings dialog keeps them, zemtab-cli takes them from its command line and the serial port
// channel opens with them. Each is an index into a table, a code or a parity; a choice outside the
// tables is carried as it is and refused when a port is opened with it.
#pragma once

#include <array>
#include <cstdint>

#include "protocol/Parity.h"

namespace sork {

// Baud rates by rate index.
constexpr std::array<std::uint32_t, 14> kRateTable = {
    75, 110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400, 56000, 57600, 115200};
// Data bits by data bits index.
constexpr std::array<std::uint8_t, 5> kDataBitsTable = {4, 5, 6, 7, 8};

// Stop bits codes.
constexpr std::uint8_t kStopOne = 0;
constexpr std::uint8_t kStopOneAndHalf = 1;
constexpr std::uint8_t kStopTwo = 2;

// Line modes (stored, not used by the channel).
constexpr std::uint8_t kLineRs232 = 0;
constexpr std::uint8_t kLineRs485 = 1;

// The defaults are the Сорк line on COM1: 9600 baud, even parity, 8 data bits, one stop bit.
struct LineChoice {
    std::uint8_t port = 0;  // index into "COM1" … "COM8"
    std::uint8_t baud = 7;  // index into the rate table
    Parity parity = Parity::Even;
    std::uint8_t dataBits = 4;  // index into the data bits table
    std::uint8_t stopBits = kStopOne;
    std::uint8_t lineMode = kLineRs232;

    bool operator==(const LineChoice&) const = default;
};

}  // namespace sork
