#include "unitsim/LineChannel.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace unitsim {

int FrameBits(int dataBits, bool parity, int stopBits) {
    return 1 + dataBits + (parity ? 1 : 0) + stopBits;
}

LineChannel::LineChannel(int fd, int byteTimeoutMs) : fd_(fd), byteTimeoutMs_(byteTimeoutMs) {}

void LineChannel::SetPacing(std::uint32_t baud, int frameBits) {
    paced_ = baud > 0;
    byteTime_ = paced_ ? std::chrono::nanoseconds(1'000'000'000LL * frameBits / baud)
                       : std::chrono::nanoseconds(0);
    lineFree_ = Clock::now();
}

// The byte in hand takes the line from when it is free (or now) for one byte time.
void LineChannel::occupyLine() {
    if (!paced_) return;
    const Clock::time_point start = std::max(Clock::now(), lineFree_);
    lineFree_ = start + byteTime_;
    std::this_thread::sleep_until(lineFree_);
}

bool LineChannel::WriteByte(std::uint8_t byte) {
    ++sent_;
    if (silentAfter_ >= 0 && sent_ > silentAfter_) return true;
    occupyLine();
    for (;;) {
        const ssize_t n = ::write(fd_, &byte, 1);
        if (n == 1) return true;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            pollfd p{fd_, POLLOUT, 0};
            if (poll(&p, 1, 1000) > 0) continue;
        }
        return false;
    }
}

std::uint8_t LineChannel::ReadByte(int& status) {
    pollfd p{fd_, POLLIN, 0};
    const int ready = poll(&p, 1, byteTimeoutMs_);
    if (ready == 0 || (ready < 0 && errno == EINTR)) {
        status = sork::kReadNothing;
        return 0;
    }
    std::uint8_t byte = 0;
    const ssize_t n = ready > 0 ? ::read(fd_, &byte, 1) : -1;
    if (n != 1) {
        // A closed far end reads as a quiet line; the short wait keeps a hung-up line from
        // spinning.
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            std::this_thread::sleep_for(std::chrono::milliseconds(byteTimeoutMs_));
        status = sork::kReadNothing;
        return 0;
    }
    ++received_;
    occupyLine();
    status = sork::kReadOk;
    return byte;
}

void LineChannel::Purge() {
    tcflush(fd_, TCIFLUSH);
}

bool LineChannel::ByteReady() {
    pollfd p{fd_, POLLIN, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0;
}

}  // namespace unitsim
