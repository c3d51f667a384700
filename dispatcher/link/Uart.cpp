#include "dispatcher/link/Uart.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <utility>

#include "dispatcher/widgets/TickTask.h"
#include "protocol/PciLine.h"
#include "protocol/PortName.h"

namespace kordo {

namespace {

// How many written bytes the kernel may hold for the line before the transmitter counts as busy.
// A UART holds one; a few more keep an answer flowing without a pause between its bytes, while
// the wait for the peer's answer still starts when the bytes have nearly left.
constexpr int kQueuedAhead = 8;
// How long a busy transmitter is left before it is asked again.
constexpr int kBusySliceMs = 1;
// How many of those a closing line waits for its last bytes: more than the kernel queue a busy
// transmitter leaves (a few bytes at 1.15 ms each).
constexpr int kDrainSlices = 50;

std::int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Milliseconds until the tick count reaches deadline; 0 once it has.
int msUntil(std::int32_t deadline) {
    const std::int64_t left = static_cast<std::int64_t>(deadline) * kTickMs - nowMs();
    return left > 0 ? static_cast<int>(left) : 0;
}

void sleepUntil(std::int32_t deadline) {
    const int ms = msUntil(deadline);
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The program's own terminal is never taken for a serial line (the screen runs on it).
bool isOwnTerminal(int fd) {
    struct stat line {};
    if (fstat(fd, &line) != 0 || !S_ISCHR(line.st_mode)) return false;
    for (const int own : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        struct stat s {};
        if (fstat(own, &s) == 0 && S_ISCHR(s.st_mode) && s.st_rdev == line.st_rdev) return true;
    }
    const int tty = ::open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (tty < 0) return false;
    struct stat s {};
    const bool same = fstat(tty, &s) == 0 && s.st_rdev == line.st_rdev;
    ::close(tty);
    return same;
}

}  // namespace

Uart::Uart(int port, std::string devicePath)
    : port_(port), path_(devicePath.empty() ? sork::PortDevice(port) : std::move(devicePath)) {}

Uart::~Uart() {
    Close();
}

bool Uart::open() {
    const int fd = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    // A line another program holds, or the terminal kordo itself runs on, is not there for it.
    const sork::LineSettings line{9600, 8, 2, true};
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || isOwnTerminal(fd) || !saved_.Save(fd) ||
        !sork::ApplyLine(fd, line)) {
        if (saved_.Saved()) saved_.Restore(fd);
        saved_.Forget();
        ::close(fd);
        return false;
    }
    // DTR on, RTS off; a pseudo-terminal has neither.
    int lines = TIOCM_DTR;
    ioctl(fd, TIOCMBIS, &lines);
    lines = TIOCM_RTS;
    ioctl(fd, TIOCMBIC, &lines);
    fd_ = fd;
    input_.Reset();
    return true;
}

void Uart::Close() {
    if (fd_ < 0) return;
    // The last bytes leave at the Сорк line's rate before the line gets its old settings back.
    for (int i = 0; i < kDrainSlices; ++i) {
        int queued = 0;
        if (ioctl(fd_, TIOCOUTQ, &queued) != 0 || queued == 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(kBusySliceMs));
    }
    saved_.Restore(fd_);
    saved_.Forget();
    ::close(fd_);
    fd_ = -1;
    input_.Reset();
}

int Uart::InitPort() {
    if (fd_ < 0 && !open()) return 0;
    tcflush(fd_, TCIFLUSH);
    input_.Reset();
    return 0;
}

bool Uart::RxReady() {
    if (fd_ < 0) return false;
    pollfd p{fd_, POLLIN, 0};
    while (poll(&p, 1, 0) < 0) {
        if (errno != EINTR) return false;
    }
    // A hung-up line reports input it never gives.
    return (p.revents & POLLIN) != 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) == 0;
}

void Uart::SendByte(std::uint8_t byte) {
    if (fd_ < 0) return;
    const std::int32_t deadline = TickCount() + kSendWaitTicks;
    for (;;) {
        // After the wait the byte goes out regardless, as into a transmitter still busy; a full
        // queue then drops it.
        const bool late = msUntil(deadline) == 0;
        int queued = 0;
        const bool busy = ioctl(fd_, TIOCOUTQ, &queued) == 0 && queued > kQueuedAhead;
        if (!busy || late) {
            ssize_t put = 0;
            do {
                put = ::write(fd_, &byte, 1);
            } while (put < 0 && errno == EINTR);
            if (put == 1 || errno != EAGAIN || late) return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kBusySliceMs));
    }
}

bool Uart::readRaw(std::uint8_t& raw) {
    for (;;) {
        const ssize_t got = ::read(fd_, &raw, 1);
        if (got == 1) return true;
        if (got < 0 && errno == EINTR) continue;
        return false;
    }
}

bool Uart::awaitInput(std::int32_t deadline) {
    for (;;) {
        const int ms = msUntil(deadline);
        pollfd p{fd_, POLLIN, 0};
        const int r = poll(&p, 1, ms);
        if (r < 0 && errno == EINTR) continue;
        if (r == 1 && (p.revents & POLLIN) != 0 &&
            (p.revents & (POLLHUP | POLLERR | POLLNVAL)) == 0)
            return true;
        // A hung-up line never gives a byte again: the wait runs out as on a silent line.
        if (r != 0) sleepUntil(deadline);
        return false;
    }
}

std::uint8_t Uart::RecvByte(int& flags) {
    flags = 0;
    const std::int32_t deadline = TickCount() + kRecvWaitTicks;
    if (fd_ < 0) {
        sleepUntil(deadline);
        flags = kRecvTimedOut;
        return 0;
    }
    for (;;) {
        std::uint8_t raw = 0;
        if (!readRaw(raw)) {
            if (awaitInput(deadline)) continue;
            input_.Reset();
            flags = kRecvTimedOut;
            return 0;
        }
        std::uint8_t byte = 0;
        switch (input_.Feed(raw, byte)) {
            case sork::MarkedInput::Result::Byte: return byte;
            case sork::MarkedInput::Result::LineError: flags = kRecvLineError; return byte;
            case sork::MarkedInput::Result::More: break;
        }
    }
}

bool Uart::WriteByte(std::uint8_t byte) {
    SendByte(byte);
    return fd_ >= 0;
}

std::uint8_t Uart::ReadByte(int& status) {
    int flags = 0;
    const std::uint8_t byte = RecvByte(flags);
    status = (flags & kRecvLineError) != 0 ? sork::kReadError
             : flags != 0                  ? sork::kReadNothing
                                           : sork::kReadOk;
    return byte;
}

void Uart::Purge() {
    InitPort();
}

bool Uart::ByteReady() {
    return RxReady();
}

}  // namespace kordo
