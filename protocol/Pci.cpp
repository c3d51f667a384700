#include "protocol/Pci.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "protocol/PortName.h"
#include "protocol/Timer.h"

namespace sork {

namespace {

// How long a write to a full output queue waits before it tries again.
constexpr int kRoomSliceMs = 2;

// How many written bytes the kernel may hold for the line before a write waits. The kernel takes
// thousands at once, while the unit answers only after the last byte has gone out; the engine's
// wait for a status then begins within a few byte times of that, not seconds before it.
constexpr int kQueuedAhead = 8;

// Waits up to timeoutMs for the line to become ready for events; false on time-out or error,
// with error set for an error.
bool WaitFor(int fd, short events, int timeoutMs, bool& error) {
    error = false;
    for (;;) {
        pollfd p{fd, events, 0};
        const int r = poll(&p, 1, timeoutMs);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
            error = true;
            return false;
        }
        if (r == 0) return false;
        if ((p.revents & events) != 0) return true;
        error = true;  // hang-up or error without data
        return false;
    }
}

// The cause of a failed open of a port, for the operator.
std::string OpenErrorText(int error) {
    switch (error) {
        case ENOENT:
        case ENODEV:
        case ENXIO: return "нет такого устройства";
        case EACCES:
        case EPERM: return "нет доступа (пользователь в группе dialout?)";
        case EBUSY:
        case EWOULDBLOCK: return "занят другой программой";
        default: return std::strerror(error);
    }
}

// The longest Close waits for written bytes to leave before the line's settings are put back.
constexpr int kDrainLimitMs = 2000;

}  // namespace

PCI::~PCI() {
    Close();
}

std::string PCI::DevicePath() const {
    return devicePath_.empty() ? PortDevice(port_) : devicePath_;
}

int PCI::Configure(std::uint8_t port, std::uint8_t baud, std::uint8_t parity, std::uint8_t dataBits,
                   std::uint8_t stopBits, std::uint8_t lineMode) {
    port_ = port;
    baud_ = baud;
    parity_ = parity;
    dataBits_ = dataBits;
    stopBits_ = stopBits;
    lineMode_ = lineMode;
    return Open();
}

int PCI::Open() {
    Close();
    failure_.clear();
    if (port_ >= kPortCount && devicePath_.empty()) {
        failure_ = "нет такого порта";
        return kOpenNoPort;
    }
    const std::string path = DevicePath();
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        failure_ = OpenErrorText(errno);
        return kOpenNoPort;
    }
    if (IsOwnTerminal(fd)) {
        ::close(fd);
        failure_ = "терминал самой программы, а не последовательная линия";
        return kOpenNoPort;
    }
    // The lock alone decides who owns the port. Exclusive mode left set by a process that no
    // longer holds the lock is taken over here and ends with Close.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        failure_ = OpenErrorText(errno);
        ::close(fd);
        return kOpenNoPort;
    }
    fd_ = fd;
    saved_.Save(fd_);  // a device that is no terminal line fails in ApplySettings
    ioctl(fd_, TIOCEXCL);
    const int result = ApplySettings();
    if (result != kOpenOk) {
        Close();
        return result;
    }
    int lines = TIOCM_DTR;
    ioctl(fd_, TIOCMBIS, &lines);
    lines = TIOCM_RTS;
    ioctl(fd_, TIOCMBIC, &lines);
    tcflush(fd_, TCIFLUSH);
    return kOpenOk;
}

int PCI::ApplySettings() {
    if (baud_ >= kRateTable.size() || dataBits_ >= kDataBitsTable.size() ||
        parity_ > kParitySpace || stopBits_ > kStopTwo) {
        failure_ = "настройки вне таблиц";
        return kOpenBadSettings;
    }
    const std::uint8_t bits = kDataBitsTable[dataBits_];
    const LineSettings line{kRateTable[baud_], bits, parity_, stopBits_ == kStopTwo};
    errno = 0;
    if (bits < 5 || stopBits_ == kStopOneAndHalf || !ApplyLine(fd_, line)) {
        failure_ = errno == ENOTTY ? "не последовательная линия" : "линия не принимает настройки";
        return kOpenRefused;
    }
    input_.Reset();
    return kOpenOk;
}

void PCI::Close() {
    if (fd_ < 0) return;
    if (saved_.Saved()) {
        // Bytes still queued would leave at the old settings' rate once they are put back.
        int queued = 0;
        if (ioctl(fd_, TIOCOUTQ, &queued) == 0 && queued > 0) {
            const std::uint32_t ms =
                BytesTimeMs(static_cast<std::uint32_t>(queued)) + kByteTimeoutMs;
            AwaitQueue(0, ms < kDrainLimitMs ? static_cast<int>(ms) : kDrainLimitMs);
        }
        saved_.Restore(fd_);
        saved_.Forget();
    }
    ioctl(fd_, TIOCNXCL);
    ::close(fd_);  // and with it the lock
    fd_ = -1;
    input_.Reset();
}

void PCI::EnsureOpen() {
    if (fd_ < 0) Open();
}

bool PCI::ReadRaw(std::uint8_t& raw, int timeoutMs, int& status) {
    bool woken = false;  // the line has reported input since the first read
    for (;;) {
        const ssize_t got = ::read(fd_, &raw, 1);
        if (got == 1) {
            status = kReadOk;
            return true;
        }
        if (got < 0 && errno == EINTR) continue;
        // A line that reports input and then gives none has been hung up (the far end of a
        // pseudo-terminal closed, an adapter pulled out): it will never give a byte again.
        if ((got < 0 && errno != EAGAIN) || woken) {
            status = kReadError;
            return false;
        }
        // Nothing waiting: wait for a byte, then read again.
        bool error = false;
        if (!WaitFor(fd_, POLLIN, timeoutMs, error)) {
            status = error ? kReadError : kReadNothing;
            return false;
        }
        timeoutMs = 0;
        woken = true;
    }
}

std::uint8_t PCI::ReadByte(int& status) {
    EnsureOpen();
    if (fd_ < 0) {
        status = kReadError;
        return 0;
    }
    std::uint8_t raw = 0;
    if (!ReadRaw(raw, kByteTimeoutMs, status)) return 0;
    std::uint8_t byte = 0;
    for (;;) {
        switch (input_.Feed(raw, byte)) {
            case MarkedInput::Result::Byte: status = kReadOk; return byte;
            case MarkedInput::Result::LineError: status = kReadError; return byte;
            case MarkedInput::Result::More: break;
        }
        // The rest of a marked sequence is queued together with its start.
        if (!ReadRaw(raw, kByteTimeoutMs, status)) {
            input_.Reset();
            status = kReadError;
            return 0;
        }
    }
}

std::uint32_t PCI::BytesTimeMs(std::uint32_t n) const {
    if (baud_ >= kRateTable.size() || dataBits_ >= kDataBitsTable.size()) return 0;
    const auto bits = static_cast<std::uint32_t>(FrameBits(
        kDataBitsTable[dataBits_], parity_ != kParityNone, stopBits_ == kStopOne ? 1 : 2));
    return static_cast<std::uint32_t>(std::uint64_t{n} * bits * 1000U / kRateTable[baud_]);
}

void PCI::AwaitQueue(int ahead, int limitMs) {
    int queued = 0;
    if (ioctl(fd_, TIOCOUTQ, &queued) != 0 || queued <= ahead) return;
    if (baud_ >= kRateTable.size() || dataBits_ >= kDataBitsTable.size()) return;
    const TIMER limit(limitMs);
    while (queued > ahead && !limit.Expired()) {
        std::uint32_t ms = BytesTimeMs(static_cast<std::uint32_t>(queued - ahead));
        if (ms < 1) ms = 1;
        if (ms > static_cast<std::uint32_t>(kByteTimeoutMs)) ms = kByteTimeoutMs;
        poll(nullptr, 0, static_cast<int>(ms));
        if (ioctl(fd_, TIOCOUTQ, &queued) != 0) return;
    }
}

bool PCI::WriteByte(std::uint8_t byte) {
    EnsureOpen();
    if (fd_ < 0) return false;
    AwaitQueue(kQueuedAhead, kByteTimeoutMs);
    const TIMER limit(kByteTimeoutMs);
    for (;;) {
        const ssize_t put = ::write(fd_, &byte, 1);
        if (put == 1) return true;
        if (put < 0 && errno == EINTR) continue;
        if ((put < 0 && errno != EAGAIN) || limit.Expired()) return false;
        // The output queue is full. A serial driver reports room only once its queue has nearly
        // drained (seconds at 9600 baud), yet takes a byte again as soon as one has gone out: so
        // the write is tried again in short slices until the byte's wait has passed.
        bool error = false;
        WaitFor(fd_, POLLOUT, kRoomSliceMs, error);
        if (error) return false;
    }
}

void PCI::Purge() {
    EnsureOpen();
    if (fd_ < 0) return;
    tcflush(fd_, TCIFLUSH);
    input_.Reset();
}

bool PCI::ByteReady() {
    if (fd_ < 0) return false;
    bool error = false;
    return WaitFor(fd_, POLLIN, 0, error);
}

}  // namespace sork
