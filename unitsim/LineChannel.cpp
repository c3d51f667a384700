#include "unitsim/LineChannel.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

namespace unitsim {

namespace {

// How long a write waits for a far end that takes no bytes before they are given up: far longer
// than a busy master is ever held up, yet bounded.
constexpr int kStallMs = 5000;
constexpr int kStallSliceMs = 50;

}  // namespace

LineChannel::LineChannel(int fd, std::chrono::milliseconds byteTimeout)
    : fd_(fd), byteTimeout_(byteTimeout) {
    const int flags = fcntl(fd_, F_GETFL);
    if (flags >= 0) fcntl(fd_, F_SETFL, flags | O_NONBLOCK);
}

void LineChannel::SetDescriptor(int fd) {
    outgoing_.clear();
    arriving_.clear();
    fd_ = fd;
    const int flags = fcntl(fd_, F_GETFL);
    if (flags >= 0) fcntl(fd_, F_SETFL, flags | O_NONBLOCK);
    stalled_ = false;
    hungUp_ = false;
    lineFree_ = Clock::now();
}

void LineChannel::SetPacing(std::uint32_t baud, int frameBits) {
    paced_ = baud > 0;
    byteTime_ = paced_ ? std::chrono::nanoseconds(1'000'000'000LL * frameBits / baud)
                       : std::chrono::nanoseconds(0);
    lineFree_ = Clock::now();
}

// The byte in hand takes the line from when it is free (or now) for one byte time.
void LineChannel::OccupyLine() {
    if (!paced_) return;
    const Clock::time_point start = std::max(Clock::now(), lineFree_);
    lineFree_ = start + byteTime_;
    std::this_thread::sleep_until(lineFree_);
}

bool LineChannel::WriteByte(std::uint8_t byte) {
    if (Stopping()) return true;
    ++sent_;
    if (silentAfter_ >= 0 && sent_ > silentAfter_) return true;
    outgoing_.push_back(byte);
    if (paced_) {
        OccupyLine();
        Flush();
    } else if (outgoing_.size() >= 4096) {
        Flush();
    }
    return true;
}

void LineChannel::Flush() {
    std::size_t done = 0;
    int waited = 0;
    while (done < outgoing_.size() && !Stopping()) {
        const ssize_t n = ::write(fd_, outgoing_.data() + done, outgoing_.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            waited = 0;
            stalled_ = false;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN && !stalled_ && waited < kStallMs) {
            pollfd p{fd_, POLLOUT, 0};
            poll(&p, 1, kStallSliceMs);
            waited += kStallSliceMs;
            continue;
        }
        // The far end is gone or takes nothing: the bytes are lost, as on a cut line.
        stalled_ = n < 0 && errno == EAGAIN;
        break;
    }
    outgoing_.clear();
}

void LineChannel::TakeWaiting() {
    for (;;) {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, 0) <= 0 || (p.revents & POLLIN) == 0) return;
        std::uint8_t buf[4096];
        const ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n == 0) hungUp_ = true;
        if (n <= 0) return;
        for (ssize_t i = 0; i < n; ++i) {
            lineFree_ = std::max(Clock::now(), lineFree_) + byteTime_;
            arriving_.push_back({buf[i], lineFree_});
        }
    }
}

std::uint8_t LineChannel::ReadByte(sork::ReadStatus& status) {
    Flush();
    status = sork::ReadStatus::Nothing;
    if (Stopping()) return 0;
    if (arriving_.empty()) {
        pollfd p{fd_, POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(byteTimeout_.count()));
        if (ready == 0 || (ready < 0 && errno == EINTR)) return 0;
        if (ready < 0 || (p.revents & POLLIN) == 0) {
            // A hung-up far end reads as a quiet line; the wait keeps it from spinning.
            hungUp_ = ready > 0;
            std::this_thread::sleep_for(byteTimeout_);
            return 0;
        }
        if (!paced_) {
            std::uint8_t byte = 0;
            const ssize_t n = ::read(fd_, &byte, 1);
            if (n == 0) {
                // The end of a connection; a device's end reads so too once its far end has
                // gone, and is waited on like a quiet line.
                hungUp_ = true;
                std::this_thread::sleep_for(byteTimeout_);
            }
            if (n != 1) return 0;
            ++received_;
            status = sork::ReadStatus::Ok;
            return byte;
        }
    }
    if (paced_) TakeWaiting();
    if (arriving_.empty()) return 0;
    const Arriving next = arriving_.front();
    arriving_.pop_front();
    std::this_thread::sleep_until(next.at);
    ++received_;
    status = sork::ReadStatus::Ok;
    return next.byte;
}

void LineChannel::Purge() {
    sork::DiscardInput(fd_);
}

bool LineChannel::ByteReady() {
    Flush();
    if (!arriving_.empty()) return true;
    pollfd p{fd_, POLLIN, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0;
}

}  // namespace unitsim
