// PCI: the serial port channel of the loader. Opens the port on the serial line class (which
// decides who owns a port, refuses the program's own terminal and gives the line its settings
// back on Close), reads and writes single bytes with a 50 ms wait each, and discards received
// bytes on Purge. Any byte operation on a closed channel first tries to open it. A line whose far
// end has gone (an adapter pulled out, a server that closed the connection) is let go and fails
// every byte operation at once, its failure saying so, until the next exchange's Purge or the
// next Open opens it again. A network serial server's line (socket://, rfc2217://) waits longer
// for each byte, and one that could not be reached is tried again only by the next Open, since
// each try may take the network wait.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "protocol/Channel.h"
#include "protocol/LineChoice.h"
#include "protocol/SerialLine.h"

namespace sork {

// Open results.
constexpr int kOpenOk = 0;
constexpr int kOpenNoPort = 1;       // the port cannot be opened (missing, or held by another)
constexpr int kOpenBadSettings = 2;  // the settings are outside the tables
constexpr int kOpenRefused = 3;      // the line does not take the settings

// The wait of one byte read or write.
constexpr std::chrono::milliseconds kByteTimeout{50};
// The same on a network serial server's line: a site network's latency, and servers that pass a
// paced unit's answer on in bursts (Debian's ser2net, by default, in bursts of about 64 bytes
// with gaps of up to 73 ms).
constexpr std::chrono::milliseconds kNetByteTimeout{300};
// The byte waits an operator may set (zemtab-cli's --byte-wait, zemtab's "Канал" dialog).
constexpr std::int32_t kMinByteWaitMs = 1;
constexpr std::int32_t kMaxByteWaitMs = 60000;

// The network wait of a loader whose answer time-out is timeoutMs: the time-out itself, at least
// 100 ms (a time-out of 0 or below still lets a server on the site network answer).
constexpr std::chrono::milliseconds NetWaitOf(std::int32_t timeoutMs) {
    return std::chrono::milliseconds(timeoutMs > 100 ? timeoutMs : 100);
}

// The failure of a line whose device has gone.
inline constexpr const char* kLineGone = "устройство отключено";
// The failure of a network line whose server closed the connection.
inline constexpr const char* kServerClosed = "сервер закрыл соединение";

// The port a channel has before it is first configured: COM2.
constexpr std::uint8_t kChannelPort = 1;

class PCI final : public ByteChannel {
public:
    PCI() = default;
    ~PCI() override = default;
    PCI(const PCI&) = delete;
    PCI& operator=(const PCI&) = delete;

    // Stores the choice, then Open.
    int Configure(const LineChoice& choice);
    int Open();
    void Close();
    // Why the last Open failed, for the operator ("нет такого устройства", "занят другой
    // программой", ...); empty after an Open that succeeded.
    const std::string& OpenFailure() const { return failure_; }
    bool IsOpen() const { return line_.IsOpen(); }

    bool WriteByte(std::uint8_t byte) override;
    std::uint8_t ReadByte(ReadStatus& status) override;
    void Purge() override;
    bool ByteReady() override;

    // A device path used in place of the port's device; empty returns to the port rule. Takes
    // effect at the next Open.
    void SetDevicePath(const std::string& path) { devicePath_ = path; }
    // The device the next Open opens.
    std::string DevicePath() const;
    // The wait of each byte; zero (the default) is kByteTimeout, or kNetByteTimeout on a network
    // line.
    void SetByteWait(std::chrono::milliseconds wait) { byteWait_ = wait; }
    std::chrono::milliseconds ByteWait() const;
    // How long a network serial server has to take the connection and answer a setting (the
    // line's kNetWait unless set): the loader gives it its answer time-out, so that a server
    // that does not answer fails within it. Takes effect at the next Open.
    void SetNetWait(std::chrono::milliseconds wait) { line_.SetNetWait(wait); }
    // True while the line is let go because it hung up (OpenFailure says why).
    bool HungUp() const { return hungUp_; }

    // The stored choice, whatever the last Open gave.
    const LineChoice& Choice() const { return choice_; }

private:
    int ApplySettings();
    void EnsureOpen();
    // The line hung up: it is let go, and the failure says why.
    void LineGone();

    SerialLine line_;
    std::string failure_;
    std::chrono::milliseconds byteWait_{0};
    bool hungUp_ = false;
    std::string openedPath_;      // the device the last Open that succeeded took
    bool netOpenFailed_ = false;  // a network line that could not be reached
    LineChoice choice_{.port = kChannelPort};
    std::string devicePath_;
};

}  // namespace sork
