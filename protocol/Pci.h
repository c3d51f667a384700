// PCI: the serial port channel of the loader. Opens the port on the serial line class (which
// decides who owns a port, refuses the program's own terminal and gives the line its settings
// back on Close), reads and writes single bytes with a 50 ms wait each, and discards received
// bytes on Purge. Any byte operation on a closed channel first tries to open it. A line whose far
// end has gone fails every read at once.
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

    // The stored choice, whatever the last Open gave.
    const LineChoice& Choice() const { return choice_; }

private:
    int applySettings();
    void ensureOpen();

    SerialLine line_;
    std::string failure_;
    LineChoice choice_{.port = kChannelPort};
    std::string devicePath_;
};

}  // namespace sork
