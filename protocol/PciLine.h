// Line settings of the serial port channel, applied through the kernel's termios2 interface: the
// standard speed constants where a rate has one, the arbitrary-rate interface otherwise. A
// pseudo-terminal takes no parity and says nothing about it, so the settings count as taken when
// the kernel accepts them; they are never judged by reading them back.
#pragma once

#include <cstdint>

namespace sork {

struct LineSettings {
    std::uint32_t rate = 9600;
    std::uint8_t dataBits = 8;  // 5 to 8
    std::uint8_t parity = 2;    // parity code: 0 none, 1 odd, 2 even, 3 mark, 4 space
    bool twoStopBits = false;
};

// Raw mode, receiver on, modem control lines ignored, no flow control; with parity, input is
// checked and line errors are marked (0xFF 0x00 byte, a valid 0xFF doubled). Reads return at once
// (the channel waits with poll). False when the kernel refuses the settings.
bool ApplyLine(int fd, const LineSettings& settings);

}  // namespace sork
