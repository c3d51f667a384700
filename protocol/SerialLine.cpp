// The kernel's termios2 header cannot stand beside <termios.h>: this file uses the kernel's
// interface alone (TCGETS2, TCSETS2, TCFLSH).
#include "protocol/SerialLine.h"

#include <asm/termbits.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

#include "protocol/NetLine.h"

namespace sork {

namespace {

using Clock = std::chrono::steady_clock;

struct Speed {
    std::uint32_t rate;
    tcflag_t speed;
};

constexpr Speed kSpeeds[] = {
    {50, B50},       {75, B75},         {110, B110},       {134, B134},     {150, B150},
    {200, B200},     {300, B300},       {600, B600},       {1200, B1200},   {1800, B1800},
    {2400, B2400},   {4800, B4800},     {9600, B9600},     {19200, B19200}, {38400, B38400},
    {57600, B57600}, {115200, B115200}, {230400, B230400},
};

tcflag_t SpeedOf(std::uint32_t rate) {
    for (const Speed& s : kSpeeds) {
        if (s.rate == rate) return s.speed;
    }
    return BOTHER;
}

constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};  // 5 to 8 data bits

// By parity: none, odd, even, mark, space.
constexpr tcflag_t kParities[] = {0, PARENB | PARODD, PARENB, PARENB | CMSPAR | PARODD,
                                  PARENB | CMSPAR};

static_assert(sizeof(termios2) <= 64, "the saved settings hold the kernel's termios2");

// How many written bytes the kernel may hold for the line before a send waits. The kernel takes
// thousands at once, while the peer answers only after the last byte has gone out: so the wait
// for its answer begins within a few byte times of that, not seconds before it. A UART holds
// one; a few more keep an answer flowing without a pause between its bytes.
constexpr int kQueuedAhead = 8;
// How long a send to a full output queue waits before it tries again. A serial driver reports
// room only once its queue has nearly drained (seconds at 9600 baud), yet takes a byte again as
// soon as one has gone out: so the write is tried again in short slices.
constexpr int kRoomSliceMs = 2;
// Close waits for the line time of the bytes still queued and this much more, at most the limit.
constexpr std::chrono::milliseconds kDrainSlack{50};
constexpr std::chrono::milliseconds kDrainLimit{2000};

int MsLeft(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// True when fd is the program's own terminal: the session's controlling terminal (also when
// opened as /dev/tty), or the terminal of its standard input, output or error. Raw settings on it
// would take the operator's terminal away, and the program's own output would go onto the line.
// Only a terminal is one: a program started from the desktop has /dev/null there, and /dev/null
// given as a line is no line at all (Apply says so).
bool IsOwnTerminal(int fd) {
    struct termios2 t {};
    if (ioctl(fd, TCGETS2, &t) != 0) return false;
    pid_t session = 0;
    if (ioctl(fd, TIOCGSID, &session) == 0 && session == getsid(0)) return true;
    struct stat line {};
    if (fstat(fd, &line) != 0 || !S_ISCHR(line.st_mode)) return false;
    for (const int own : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        struct stat s {};
        if (fstat(own, &s) == 0 && S_ISCHR(s.st_mode) && s.st_rdev == line.st_rdev) return true;
    }
    return false;
}

LineFault FaultOf(int error) {
    switch (error) {
        case ENOENT:
        case ENODEV:
        case ENXIO: return LineFault::NoDevice;
        case EACCES:
        case EPERM: return LineFault::NoPermission;
        case EBUSY:
        case EWOULDBLOCK: return LineFault::Held;
        default: return LineFault::Other;
    }
}

}  // namespace

bool ApplyLine(int fd, const LineSettings& s) {
    if (s.dataBits < 5 || s.dataBits > 8 || !IsKnown(s.parity)) return false;
    struct termios2 t {};
    if (ioctl(fd, TCGETS2, &t) != 0) return false;

    t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                        IXON | IXOFF | IXANY | INPCK | IGNPAR | IUCLC | IMAXBEL);
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | CSTOPB | PARENB | PARODD | CMSPAR | CRTSCTS |
                                        CBAUD | (CBAUD << IBSHIFT));
    t.c_cflag |=
        CLOCAL | CREAD | kSizes[s.dataBits - 5] | kParities[static_cast<std::uint8_t>(s.parity)];
    if (s.twoStopBits) t.c_cflag |= CSTOPB;
    // The kernel marks a break whenever PARMRK is on, and a framing error (as a parity error)
    // whenever INPCK is on, with or without a parity bit.
    if (s.markErrors) t.c_iflag |= INPCK | PARMRK;

    const tcflag_t speed = SpeedOf(s.rate);
    t.c_cflag |= speed | (speed << IBSHIFT);
    t.c_ispeed = s.rate;
    t.c_ospeed = s.rate;
    // Reads return at once; the line waits with poll.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    return ioctl(fd, TCSETS2, &t) == 0;
}

void DiscardInput(int fd) {
    ioctl(fd, TCFLSH, TCIFLUSH);
}

SerialLine::SerialLine() = default;

SerialLine::~SerialLine() {
    Close();
}

SerialLine::SerialLine(SerialLine&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      net_(std::move(other.net_)),
      netWait_(other.netWait_),
      fault_(other.fault_),
      error_(other.error_),
      settings_(other.settings_),
      saved_(std::exchange(other.saved_, {})),
      marks_(std::exchange(other.marks_, {})) {}

SerialLine& SerialLine::operator=(SerialLine&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = std::exchange(other.fd_, -1);
        net_ = std::move(other.net_);
        netWait_ = other.netWait_;
        fault_ = other.fault_;
        error_ = other.error_;
        settings_ = other.settings_;
        saved_ = std::exchange(other.saved_, {});
        marks_ = std::exchange(other.marks_, {});
    }
    return *this;
}

bool SerialLine::Fail(LineFault fault, int error) {
    fault_ = fault;
    error_ = error;
    return false;
}

bool SerialLine::IsOpen() const {
    return fd_ >= 0 || (net_ && net_->IsOpen());
}

int SerialLine::Descriptor() const {
    return net_ ? net_->Descriptor() : fd_;
}

bool SerialLine::IsNetwork() const {
    return net_ != nullptr;
}

int SerialLine::HangUpError() const {
    return net_ ? net_->CloseReason() : 0;
}

bool SerialLine::HungUp() const {
    if (net_) return net_->Ended();
    if (fd_ < 0) return false;
    pollfd p{fd_, 0, 0};
    int r = 0;
    while ((r = poll(&p, 1, 0)) < 0) {
        if (errno != EINTR) return false;
    }
    return r > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

bool SerialLine::Open(const std::string& path) {
    Close();
    fault_ = LineFault::None;
    error_ = 0;
    if (IsNetName(path)) {
        const std::optional<NetAddress> address = ParseNetAddress(path);
        if (!address) return Fail(LineFault::BadAddress, EINVAL);
        auto net = std::make_unique<NetLine>();
        int error = 0;
        if (!net->Open(*address, netWait_, error)) return Fail(LineFault::Other, error);
        net_ = std::move(net);
        settings_ = {};
        return true;
    }
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return Fail(FaultOf(errno), errno);
    if (IsOwnTerminal(fd)) {
        ::close(fd);
        return Fail(LineFault::OwnTerminal, 0);
    }
    // The lock alone decides who owns the device. Exclusive mode left set by a process that no
    // longer holds the lock is taken over here and ends with Close.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        return Fail(FaultOf(error), error);
    }
    fd_ = fd;
    struct termios2 t {};
    saved_.saved = ioctl(fd_, TCGETS2, &t) == 0;  // a device that is no line fails in Apply
    if (saved_.saved) std::memcpy(saved_.raw.data(), &t, sizeof t);
    ioctl(fd_, TIOCEXCL);
    marks_.Reset();
    return true;
}

bool SerialLine::Apply(const LineSettings& settings) {
    if (net_) {
        if (settings.dataBits < 5 || settings.dataBits > 8 || !IsKnown(settings.parity))
            return Fail(LineFault::Refused, EINVAL);
        int error = 0;
        if (!net_->Apply(settings, netWait_, error))
            return Fail(error == EPROTO ? LineFault::Refused : LineFault::Other, error);
        settings_ = settings;
        net_->DiscardInput(netWait_);
        return true;
    }
    if (fd_ < 0) return Fail(LineFault::NotALine, EBADF);
    errno = 0;
    if (!ApplyLine(fd_, settings)) {
        const int error = errno;
        return Fail(error == ENOTTY ? LineFault::NotALine : LineFault::Refused, error);
    }
    settings_ = settings;
    int lines = TIOCM_DTR;
    ioctl(fd_, TIOCMBIS, &lines);
    lines = TIOCM_RTS;
    ioctl(fd_, TIOCMBIC, &lines);
    DiscardInput();
    return true;
}

void SerialLine::Close() {
    net_.reset();
    if (fd_ < 0) return;
    if (saved_.saved) {
        // Bytes still queued would leave at the old settings' rate once they are put back.
        const int n = Queued();
        if (n > 0) {
            const std::chrono::milliseconds drain =
                std::chrono::milliseconds(BytesTimeMs(static_cast<std::uint32_t>(n))) + kDrainSlack;
            AwaitQueue(0, std::min(drain, kDrainLimit));
        }
        struct termios2 t {};
        std::memcpy(&t, saved_.raw.data(), sizeof t);
        ioctl(fd_, TCSETS2, &t);
        saved_.saved = false;
    }
    ioctl(fd_, TIOCNXCL);
    ::close(fd_);  // and with it the lock
    fd_ = -1;
    marks_.Reset();
}

std::uint32_t SerialLine::BytesTimeMs(std::uint32_t n) const {
    const auto bits = static_cast<std::uint32_t>(FrameBits(
        settings_.dataBits, HasParityBit(settings_.parity), settings_.twoStopBits ? 2 : 1));
    const std::uint32_t rate = settings_.rate > 0 ? settings_.rate : 1;
    return static_cast<std::uint32_t>(std::uint64_t{n} * bits * 1000U / rate);
}

int SerialLine::Queued() const {
    int n = 0;
    return ioctl(fd_, TIOCOUTQ, &n) == 0 ? n : 0;
}

void SerialLine::AwaitQueue(int ahead, std::chrono::milliseconds limit) const {
    const Clock::time_point deadline = Clock::now() + limit;
    for (int n = Queued(); n > ahead; n = Queued()) {
        const int left = MsLeft(deadline);
        if (left == 0) return;
        const auto surplus = static_cast<int>(BytesTimeMs(static_cast<std::uint32_t>(n - ahead)));
        poll(nullptr, 0, std::clamp(surplus, 1, left));
    }
}

LineInput SerialLine::Receive(std::uint8_t& byte, std::chrono::milliseconds wait) {
    byte = 0;
    if (net_) return net_->Receive(byte, wait);
    if (fd_ < 0) return LineInput::HungUp;
    const Clock::time_point deadline = Clock::now() + wait;
    bool woken = false;  // the line has reported input since the last read
    for (;;) {
        std::uint8_t raw = 0;
        const ssize_t got = ::read(fd_, &raw, 1);
        if (got == 1) {
            woken = false;
            if (!settings_.markErrors) {
                byte = raw;
                return LineInput::Byte;
            }
            switch (marks_.Feed(raw, byte)) {
                case MarkedInput::Result::Byte: return LineInput::Byte;
                case MarkedInput::Result::LineError: return LineInput::LineError;
                case MarkedInput::Result::More: continue;  // queued together with its start
            }
        }
        if (got < 0 && errno == EINTR) continue;
        // Nothing waiting reads as 0 bytes (the line's reads do not wait) or as EAGAIN. A line
        // that reports input and then gives none has been hung up, and so has one whose read
        // fails.
        if ((got < 0 && errno != EAGAIN) || woken) {
            marks_.Reset();
            byte = 0;
            return LineInput::HungUp;
        }
        pollfd p{fd_, POLLIN, 0};
        const int r = poll(&p, 1, MsLeft(deadline));
        if (r < 0 && errno == EINTR) continue;
        if (r == 0) {
            marks_.Reset();
            byte = 0;
            return LineInput::TimedOut;
        }
        if (r < 0 || (p.revents & POLLIN) == 0) {
            marks_.Reset();
            byte = 0;
            return LineInput::HungUp;
        }
        woken = true;
    }
}

bool SerialLine::Send(std::uint8_t byte, std::chrono::milliseconds wait) {
    if (net_) return net_->Send(byte, wait);
    if (fd_ < 0) return false;
    const Clock::time_point deadline = Clock::now() + wait;
    AwaitQueue(kQueuedAhead, wait);
    for (;;) {
        const bool late = MsLeft(deadline) == 0;
        const ssize_t put = ::write(fd_, &byte, 1);
        if (put == 1) return true;
        if (put < 0 && errno == EINTR) continue;
        if ((put < 0 && errno != EAGAIN) || late) return false;
        // The output queue is full.
        pollfd p{fd_, POLLOUT, 0};
        const int r = poll(&p, 1, std::min(kRoomSliceMs, MsLeft(deadline)));
        if (r < 0 && errno != EINTR) return false;
        if (r > 0 && (p.revents & POLLOUT) == 0) return false;  // hung up, or an error
    }
}

bool SerialLine::ByteReady() const {
    if (net_) return net_->ByteReady();
    if (fd_ < 0) return false;
    pollfd p{fd_, POLLIN, 0};
    int r = 0;
    while ((r = poll(&p, 1, 0)) < 0) {
        if (errno != EINTR) return false;
    }
    return r > 0 && (p.revents & POLLIN) != 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) == 0;
}

void SerialLine::DiscardInput() {
    if (net_) {
        net_->DiscardInput(netWait_);
        return;
    }
    if (fd_ < 0) return;
    sork::DiscardInput(fd_);
    marks_.Reset();
}

}  // namespace sork
