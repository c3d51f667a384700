// The command line of the unitsim program.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "protocol/Parity.h"
#include "unitsim/Unit.h"

namespace unitsim {

struct Options {
    int row = -1;
    std::optional<std::array<std::uint8_t, 3>> version;  // --version A.B.C
    std::string device;                                  // empty: a new pseudo-terminal
    std::string listen;                                  // HOST:PORT: raw TCP instead
    Handshake handshake = Handshake::Confirm;
    std::optional<std::uint32_t> memory;  // free memory or memory size in bytes
    std::optional<std::uint16_t> codings;
    Faults faults;
    bool pace = false;
    std::uint32_t baud = 9600;
    sork::Parity parity = sork::Parity::Even;
    int dataBits = 8;
    int stopBits = 1;
    std::string image;
    std::string load;
    bool help = false;  // --help: the usage, and nothing else
};

// False with a one-line reason on a wrong command line. --help anywhere stops the parse with
// help set and no other demand on the line.
bool ParseOptions(const std::vector<std::string>& args, Options& options, std::string& error);

// The row whose memory the unit has: --row, else the row of the --version digits, else for an
// unknown version a newer directory-block unit (5.1.8 and up) or one without tables that still
// reports the digits it was given.
int ModelRow(const Options& options);
// The digits command 0x07 answers: --version, else those of the row.
std::array<std::uint8_t, 3> VersionOf(const Options& options);

const char* Usage();

}  // namespace unitsim
