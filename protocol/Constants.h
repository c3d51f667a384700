// Fixed values of the Сорк line that every program and unit speaking the protocol shares.
#pragma once

#include <cstdint>

namespace sork {

// Data directions of an exchange.
constexpr std::uint8_t kDirNone = 0;       // the status byte ends the exchange
constexpr std::uint8_t kDirFromSlave = 1;  // after status 0 the slave sends the data
constexpr std::uint8_t kDirToSlave = 2;    // after status 0 the master sends the data
constexpr std::uint8_t kDirByCaller = 3;   // block transfer: the caller gives direction and length

// Block transfer handshake words, sent least significant byte first.
constexpr std::uint16_t kReadyWord = 0x55AA;
constexpr std::uint16_t kConfirmWord = 0xAA55;
// The answer to the link check 0x10.
constexpr std::uint8_t kLinkCheckByte = 0x5A;
// Abandons a block transfer; also the first probe of a unit's version.
constexpr std::uint8_t kAbortCommand = 0x0F;
// The transfer header carries the block length in 16 bits.
constexpr std::uint32_t kMaxBlockLength = 0xFFFF;

// Line settings of the protocol.
constexpr std::uint32_t kLineBaud = 9600;

}  // namespace sork
