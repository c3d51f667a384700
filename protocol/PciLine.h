// Line settings of the serial port channel, applied through the kernel's termios2 interface: the
// standard speed constants where a rate has one, the arbitrary-rate interface otherwise. A
// pseudo-terminal takes no parity and says nothing about it, so the settings count as taken when
// the kernel accepts them; they are never judged by reading them back. The simulated unit sets up
// its serial device through the same layer.
#pragma once

#include <array>
#include <cstdint>

namespace sork {

struct LineSettings {
    std::uint32_t rate = 9600;
    std::uint8_t dataBits = 8;  // 5 to 8
    std::uint8_t parity = 2;    // parity code: 0 none, 1 odd, 2 even, 3 mark, 4 space
    bool twoStopBits = false;
    // Input is checked and line errors are marked (0xFF 0x00 byte, a valid 0xFF doubled), with
    // every parity: a framing error or a break is marked also where no parity bit is sent. Off,
    // bytes arrive as received, errors unmarked.
    bool markErrors = true;
};

// Bits one byte takes on an asynchronous line: start bit, data bits, parity bit, stop bits.
constexpr int FrameBits(int dataBits, bool parity, int stopBits) {
    return 1 + dataBits + (parity ? 1 : 0) + stopBits;
}

// Raw mode, receiver on, modem control lines ignored, no flow control, the frame and rate of
// settings. Reads return at once (the channel waits with poll). False when the kernel refuses the
// settings, with errno set.
bool ApplyLine(int fd, const LineSettings& settings);

// True when fd is the calling process's controlling terminal (the session's terminal, also when
// opened as /dev/tty): raw settings on it would take the operator's terminal away.
bool IsOwnTerminal(int fd);

// The settings a line had before a program took it, kept to be put back when it lets go.
class SavedLine {
public:
    // False (and nothing saved) when fd is no terminal line, with errno set.
    bool Save(int fd);
    // Puts the saved settings back at once; nothing when none were saved.
    void Restore(int fd) const;
    void Forget() { saved_ = false; }
    bool Saved() const { return saved_; }

private:
    alignas(8) std::array<std::uint8_t, 64> raw_{};  // the kernel's termios2, as it gave it
    bool saved_ = false;
};

}  // namespace sork
