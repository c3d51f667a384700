// PCI: the serial port channel of the loader. Opens the port exclusively in raw mode, reads and
// writes single bytes with a 50 ms wait each, and discards received bytes on Purge. Any byte
// operation on a closed channel first tries to open it.
//
// Who owns a port is decided by a lock on the device alone: a port whose lock another process
// holds is refused; once the lock is had, the port is put in the kernel's exclusive mode too
// (which keeps out programs that do not lock), also where a process that died without closing
// left that mode set. Close puts back the settings the line had before Open and leaves exclusive
// mode. The program's own terminal is never taken as a port.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "protocol/Channel.h"
#include "protocol/MarkedInput.h"
#include "protocol/PciLine.h"

namespace sork {

// Baud rates by rate index.
constexpr std::array<std::uint32_t, 14> kRateTable = {
    75, 110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400, 56000, 57600, 115200};
// Data bits by data bits index.
constexpr std::array<std::uint8_t, 5> kDataBitsTable = {4, 5, 6, 7, 8};

// Parity codes.
constexpr std::uint8_t kParityNone = 0;
constexpr std::uint8_t kParityOdd = 1;
constexpr std::uint8_t kParityEven = 2;
constexpr std::uint8_t kParityMark = 3;
constexpr std::uint8_t kParitySpace = 4;

// Stop bits codes.
constexpr std::uint8_t kStopOne = 0;
constexpr std::uint8_t kStopOneAndHalf = 1;
constexpr std::uint8_t kStopTwo = 2;

// Line modes (stored, not used by the channel).
constexpr std::uint8_t kLineRs232 = 0;
constexpr std::uint8_t kLineRs485 = 1;

// Open results.
constexpr int kOpenOk = 0;
constexpr int kOpenNoPort = 1;       // the port cannot be opened (missing, or held by another)
constexpr int kOpenBadSettings = 2;  // the settings are outside the tables
constexpr int kOpenRefused = 3;      // the line does not take the settings

// The wait of one byte read or write.
constexpr int kByteTimeoutMs = 50;

class PCI final : public ByteChannel {
public:
    PCI() = default;
    ~PCI() override;
    PCI(const PCI&) = delete;
    PCI& operator=(const PCI&) = delete;

    // Stores the six settings, then Open.
    int Configure(std::uint8_t port, std::uint8_t baud, std::uint8_t parity, std::uint8_t dataBits,
                  std::uint8_t stopBits, std::uint8_t lineMode);
    int Open();
    void Close();
    // Why the last Open failed, for the operator ("нет такого устройства", "занят другой
    // программой", ...); empty after an Open that succeeded.
    const std::string& OpenFailure() const { return failure_; }
    bool IsOpen() const { return fd_ >= 0; }

    bool WriteByte(std::uint8_t byte) override;
    std::uint8_t ReadByte(int& status) override;
    void Purge() override;
    bool ByteReady() override;

    // A device path used in place of the port's device; empty returns to the port rule. Takes
    // effect at the next Open.
    void SetDevicePath(const std::string& path) { devicePath_ = path; }
    // The device the next Open opens.
    std::string DevicePath() const;

    std::uint8_t Port() const { return port_; }
    std::uint8_t Baud() const { return baud_; }
    std::uint8_t Parity() const { return parity_; }
    std::uint8_t DataBits() const { return dataBits_; }
    std::uint8_t StopBits() const { return stopBits_; }
    std::uint8_t LineMode() const { return lineMode_; }

private:
    int ApplySettings();
    bool ReadRaw(std::uint8_t& raw, int timeoutMs, int& status);
    void EnsureOpen();
    // Waits, at most limitMs, while more than ahead written bytes are still queued for the line
    // (a pseudo-terminal never reports any).
    void AwaitQueue(int ahead, int limitMs);
    // Line time of n bytes in milliseconds at the stored settings; 0 when they are not valid.
    std::uint32_t BytesTimeMs(std::uint32_t n) const;

    int fd_ = -1;
    MarkedInput input_;
    SavedLine saved_;  // the line's settings before Open
    std::string failure_;

    std::uint8_t port_ = 1;      // COM2
    std::uint8_t baud_ = 7;      // 9600
    std::uint8_t dataBits_ = 4;  // 8
    std::uint8_t parity_ = kParityEven;
    std::uint8_t stopBits_ = kStopOne;
    std::uint8_t lineMode_ = kLineRs232;
    std::string devicePath_;
};

}  // namespace sork
