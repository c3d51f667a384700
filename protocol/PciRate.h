// Line speeds for the serial port channel: the standard termios rates, and any other rate through
// the kernel's arbitrary-rate interface.
#pragma once

#include <cstdint>

namespace sork {

// The termios speed constant of a standard rate, or 0 when the rate has none.
unsigned StandardSpeed(std::uint32_t rate);
// Sets both speeds of an open line to rate through the arbitrary-rate interface; false when the
// driver refuses it or has no such interface.
bool SetArbitrarySpeed(int fd, std::uint32_t rate);

}  // namespace sork
