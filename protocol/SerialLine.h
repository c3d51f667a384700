// One serial line, taken the way every program of the kit takes one: the loader's port channel,
// kordo's UART driver and the simulated unit's device all run on this class, and only this file
// talks termios, the kernel's exclusive mode, the output queue and the device lock.
//
// Open takes a device for this process alone: a lock on the device decides who owns it (a
// device another process has locked is refused); once the lock is had, the kernel's exclusive
// mode keeps out programs that do not lock, also where a process that died without closing left
// that mode set. The program's own terminal is never taken: neither the session's controlling
// terminal nor a device that is the program's standard input, output or error. The line's
// settings are saved before Apply changes them, and Close puts them back once the written bytes
// have left.
//
// The byte operations take how long they may wait from the caller; what a time-out or a hung-up
// line then means is the caller's too. Those are the only parts a program chooses.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "protocol/MarkedInput.h"
#include "protocol/Parity.h"

namespace sork {

class NetLine;

// Line settings, applied through the kernel's termios2 interface: the standard speed constants
// where a rate has one, the arbitrary-rate interface otherwise. A pseudo-terminal takes no
// parity and says nothing about it, so the settings count as taken when the kernel accepts
// them; they are never judged by reading them back.
struct LineSettings {
    std::uint32_t rate = 9600;
    std::uint8_t dataBits = 8;  // 5 to 8
    Parity parity = Parity::Even;
    bool twoStopBits = false;
    // Input is checked and line errors are marked (0xFF 0x00 byte, a valid 0xFF doubled), with
    // every parity: a framing error or a break is marked also where no parity bit is sent; the
    // line's Receive turns the marks back into bytes with their error. Off, bytes arrive as
    // received, errors unmarked.
    bool markErrors = true;
};

// Bits one byte takes on an asynchronous line: start bit, data bits, parity bit, stop bits.
constexpr int FrameBits(int dataBits, bool parity, int stopBits) {
    return 1 + dataBits + (parity ? 1 : 0) + stopBits;
}

// Why Open or Apply failed; each program names them in its own words.
enum class LineFault {
    None,
    NoDevice,      // nothing at the path, or no device behind it
    NoPermission,  // the user may not open it
    Held,          // another process holds the device's lock
    OwnTerminal,   // the program's own terminal
    NotALine,      // the device is no terminal line
    Refused,       // the line does not take the settings
    BadAddress,    // a network address that is not "socket://HOST:PORT" or "rfc2217://HOST:PORT"
    Other,         // another error of the system (a server that refuses or does not answer)
};

// How long a network serial server has to take a connection and to answer a setting or a purge.
constexpr std::chrono::milliseconds kNetWait{2000};

// What Receive got.
enum class LineInput {
    Byte,       // a byte as it was sent
    LineError,  // a byte that came with a parity or framing error (0 for a break)
    TimedOut,   // nothing within the wait
    HungUp,     // the far end has gone (a pseudo-terminal's other side closed, an adapter pulled
                // out): the line will never give a byte again
};

class SerialLine {
public:
    SerialLine();
    ~SerialLine();
    SerialLine(SerialLine&& other) noexcept;
    SerialLine& operator=(SerialLine&& other) noexcept;
    SerialLine(const SerialLine&) = delete;
    SerialLine& operator=(const SerialLine&) = delete;

    // Takes the device at path (closing a line held before): opened for reading and writing,
    // never as the controlling terminal, reads that do not block; refused when it is the
    // program's own terminal or locked by another process. Its settings are saved and left as
    // they are. False with Fault set, and nothing held.
    //
    // "socket://HOST:PORT" and "rfc2217://HOST:PORT" connect to a network serial server instead
    // (NetLine), within the network wait; the rest of the interface is the same, and Apply sends
    // an RFC 2217 server the settings and checks its answers. A server's line has no kernel
    // queue, saved settings or error marks.
    bool Open(const std::string& path);
    // Raw mode, receiver on, modem control lines ignored, no flow control, the frame and rate of
    // settings; then DTR on and RTS off (where the device has them) and waiting input
    // discarded. False with Fault set (NotALine or Refused) when the kernel refuses; the line
    // stays open.
    bool Apply(const LineSettings& settings);
    // Waits for the written bytes to leave (at most 2 s), puts the saved settings back, leaves
    // exclusive mode and lets the device go.
    void Close();

    bool IsOpen() const;
    // The open line's descriptor, for a wait that also wakes on a received byte; -1 when closed.
    // On a network line it is the connection's socket, which also wakes for the server's own
    // messages: ByteReady tells whether a byte came.
    int Descriptor() const;
    // True while the line held is a network serial server's.
    bool IsNetwork() const;
    // The wait of a network line's connection and of its server's answers (kNetWait).
    void SetNetWait(std::chrono::milliseconds wait) { netWait_ = wait; }
    // The system's reason why a line that Receive or Send found hung up ended: 0 where it has
    // none (a device gone, a server that closed the connection in order).
    int HangUpError() const;
    // True when the far end has gone: a network line's connection has ended (Receive then says
    // HungUp once the bytes before it are taken), or the device reports a hang-up or an error
    // (a pseudo-terminal's other side closed, an adapter pulled out). Does not wait.
    bool HungUp() const;
    LineFault Fault() const { return fault_; }
    // The system's error number behind the last fault; 0 when it has none.
    int ErrorNumber() const { return error_; }

    // Receives one byte, waiting at most wait for it; byte is 0 unless the result is Byte or
    // LineError. Every result but a byte ends a marked sequence begun before.
    LineInput Receive(std::uint8_t& byte, std::chrono::milliseconds wait);
    // Sends one byte. While more than a few written bytes are still queued for the line, and
    // while the kernel's queue is full, it waits, at most wait in all; then it tries once
    // more. True when the byte was written.
    bool Send(std::uint8_t byte, std::chrono::milliseconds wait);
    // True when a received byte is waiting (does not wait); never on a hung-up line, which
    // reports input it never gives.
    bool ByteReady() const;
    // Discards the input waiting for the program; bytes still to be sent stay queued.
    void DiscardInput();

private:
    // Line time of n bytes in milliseconds at the applied settings.
    std::uint32_t BytesTimeMs(std::uint32_t n) const;
    // Bytes written and not yet sent; 0 where the device does not say (a pseudo-terminal).
    int Queued() const;
    // Waits, at most limit, while more than ahead written bytes are still queued.
    void AwaitQueue(int ahead, std::chrono::milliseconds limit) const;
    bool Fail(LineFault fault, int error);

    // The kernel's termios2 as it gave it before Apply, to be put back on Close.
    struct Saved {
        alignas(8) std::array<std::uint8_t, 64> raw{};
        bool saved = false;
    };

    int fd_ = -1;
    std::unique_ptr<NetLine> net_;
    std::chrono::milliseconds netWait_ = kNetWait;
    LineFault fault_ = LineFault::None;
    int error_ = 0;
    LineSettings settings_;
    Saved saved_;
    MarkedInput marks_;
};

// Applies settings to a terminal line the caller holds by other means (the simulated unit's own
// pseudo-terminal); false when the kernel refuses them, with errno set.
bool ApplyLine(int fd, const LineSettings& settings);
// Discards the input waiting on a terminal line the caller holds by other means.
void DiscardInput(int fd);

}  // namespace sork
