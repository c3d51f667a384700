// kordo's UART driver: one of COM1 to COM4 on the host's serial port interface, always 9600 baud,
// 8 data bits, even parity and 2 stop bits. Sending and receiving wait in ticks of the 55 ms clock;
// line errors (parity, framing, overrun) arrive marked by the kernel and come back as error flag 2.
// A device that cannot be opened counts as a port without a UART: nothing is written and every
// receive times out.
#pragma once

#include <cstdint>
#include <string>

#include "protocol/Channel.h"
#include "protocol/MarkedInput.h"
#include "protocol/PciLine.h"

namespace kordo {

// Error flags of RecvByte.
constexpr int kRecvTimedOut = 1;
constexpr int kRecvLineError = 2;

// Ticks SendByte waits for the transmitter, and RecvByte for a byte.
constexpr std::int32_t kSendWaitTicks = 6;
constexpr std::int32_t kRecvWaitTicks = 9;

class Uart final : public sork::ByteChannel {
public:
    // port 0 to 3 is COM1 to COM4, on the device the port rule names (SORK_COMn, else
    // /dev/ttyS(n-1)); a non-empty devicePath is opened in its place. Nothing is opened yet.
    explicit Uart(int port, std::string devicePath = {});
    ~Uart() override;
    Uart(const Uart&) = delete;
    Uart& operator=(const Uart&) = delete;

    // Opens the device when it is not open yet, sets the Сорк line and discards all waiting
    // input. Returns 0, as the port's initialisation always does; IsOpen tells whether a line
    // is there.
    int InitPort();
    // True when a received byte is waiting (does not wait).
    bool RxReady();
    // Waits until the transmitter can take the byte or 6 ticks have passed, then writes it in
    // either case.
    void SendByte(std::uint8_t byte);
    // Waits until a byte is waiting or 9 ticks have passed. flags starts at 0; a time-out gives
    // 0 with kRecvTimedOut, a byte received with a line error comes with kRecvLineError.
    std::uint8_t RecvByte(int& flags);

    // The byte channel the engines run over: WriteByte is SendByte (false only when no line is
    // open), ReadByte is RecvByte (a time-out reads as nothing, a line error as an error), Purge
    // is InitPort and ByteReady is RxReady.
    bool WriteByte(std::uint8_t byte) override;
    std::uint8_t ReadByte(int& status) override;
    void Purge() override;
    bool ByteReady() override;

    // Gives the line back with the settings it had.
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    int Port() const { return port_; }
    // The device InitPort opens.
    const std::string& DevicePath() const { return path_; }
    // The open line's descriptor, for a wait that also wakes on a received byte; -1 when closed.
    int Descriptor() const { return fd_; }

private:
    bool open();
    // Reads one raw byte if one is waiting; false when none is (or the line failed).
    bool readRaw(std::uint8_t& raw);
    // Waits for input until the tick count reaches deadline; false when it did not come.
    bool awaitInput(std::int32_t deadline);

    int port_;
    std::string path_;
    int fd_ = -1;
    sork::MarkedInput input_;
    sork::SavedLine saved_;  // the line's settings before it was taken, put back on Close
};

}  // namespace kordo
