// kordo's UART driver: one of COM1 to COM4 on the host's serial port interface, always 9600 baud,
// 8 data bits, even parity and 2 stop bits, on the kit's one serial line class. Sending and
// receiving wait in ticks of the 55 ms clock; line errors (parity, framing, overrun) arrive
// marked by the kernel and come back as error flag 2. A device that cannot be opened counts as a
// port without a UART: nothing is written and every receive times out. A line whose far end has
// gone (an adapter pulled out, a network serial server that closed the connection) is let go:
// its receive times out as well, Gone says so, and the next InitPort opens it again once the
// device is back. The device may be a network serial server's line (socket://HOST:PORT,
// rfc2217://HOST:PORT).
#pragma once

#include <cstdint>
#include <string>

#include "protocol/Channel.h"
#include "protocol/SerialLine.h"

namespace kordo {

// Error flags of RecvByte, by the driver's numbers.
enum class RecvError {
    None = 0,
    TimedOut = 1,
    LineError = 2,
};

// The byte channel's read status of an error flag, and back; the one place where the two meet.
// A time-out reads as nothing, a line error as an error.
constexpr sork::ReadStatus ToReadStatus(RecvError error) {
    switch (error) {
        case RecvError::None: return sork::ReadStatus::Ok;
        case RecvError::TimedOut: return sork::ReadStatus::Nothing;
        case RecvError::LineError: break;
    }
    return sork::ReadStatus::Error;
}
constexpr RecvError ToRecvError(sork::ReadStatus status) {
    switch (status) {
        case sork::ReadStatus::Ok: return RecvError::None;
        case sork::ReadStatus::Nothing: return RecvError::TimedOut;
        case sork::ReadStatus::Error: break;
    }
    return RecvError::LineError;
}

// Ticks SendByte waits for the transmitter, and RecvByte for a byte.
constexpr std::int32_t kSendWaitTicks = 6;
constexpr std::int32_t kRecvWaitTicks = 9;

class Uart final : public sork::ByteChannel {
public:
    // port 0 to 3 is COM1 to COM4, on the device the port rule names (SORK_COMn, else
    // /dev/ttyS(n-1)); a non-empty devicePath is opened in its place. Nothing is opened yet.
    explicit Uart(int port, std::string devicePath = {});
    Uart(const Uart&) = delete;
    Uart& operator=(const Uart&) = delete;

    // Opens the device when it is not open yet, sets the Сорк line and discards all waiting
    // input. Returns 0, as the port's initialisation always does; IsOpen tells whether a line
    // is there.
    int InitPort();
    // True when a received byte is waiting (does not wait). A line found hung up is let go.
    bool RxReady();
    // Waits until the transmitter can take the byte or 6 ticks have passed, then writes it in
    // either case.
    void SendByte(std::uint8_t byte);
    // Waits until a byte is waiting or 9 ticks have passed. error starts at None; a time-out
    // gives 0 with TimedOut, a byte received with a line error comes with LineError.
    std::uint8_t RecvByte(RecvError& error);

    // The byte channel the engines run over: WriteByte is SendByte (false only when no line is
    // open), ReadByte is RecvByte, Purge is InitPort and ByteReady is RxReady.
    bool WriteByte(std::uint8_t byte) override;
    std::uint8_t ReadByte(sork::ReadStatus& status) override;
    void Purge() override;
    bool ByteReady() override;

    // Gives the line back with the settings it had.
    void Close();
    bool IsOpen() const { return line_.IsOpen(); }
    // True from a hang-up until the line is open again.
    bool Gone() const { return gone_; }
    // "/dev/ttyUSB0: устройство отключено" (or the server's "HOST:PORT: ..." reason) while the
    // line is gone; empty otherwise.
    std::string GoneText() const;
    int Port() const { return port_; }
    // The device InitPort opens.
    const std::string& DevicePath() const { return path_; }
    // The open line's descriptor, for a wait that also wakes on a received byte; -1 when closed.
    int Descriptor() const { return line_.Descriptor(); }
    // The system's error number behind a device that did not open; 0 when there is none.
    int ErrorNumber() const { return line_.ErrorNumber(); }

private:
    void LineGone();

    int port_;
    std::string path_;
    sork::SerialLine line_;
    bool gone_ = false;
    std::string goneReason_;
};

}  // namespace kordo
