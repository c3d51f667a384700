/*
 * Makes a raw pseudo-terminal pair and moves bytes through its master side, with time limits on
 * the waiting reads. The constructor opens both ends and the destructor closes them. Write and
 * Read deal in known amounts, Drain takes whatever comes until a silence, and WaitQueued looks at
 * the slave side without consuming anything.
 */
#include "tests/support/Pty.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace kit::test {

PtyPair::PtyPair() {
    char name[256] = {};
    if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
        std::perror("openpty");
        std::abort();
    }
    path_ = name;
    // Raw mode stops the terminal layer from echoing, translating line ends or acting on control
    // characters, so binary bytes pass unchanged.
    for (int fd : {master_, slave_}) {
        termios t{};
        tcgetattr(fd, &t);
        cfmakeraw(&t);
        tcsetattr(fd, TCSANOW, &t);
    }
}

PtyPair::~PtyPair() {
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
}

void PtyPair::Write(const std::vector<std::uint8_t>& bytes) const {
    std::size_t done = 0;
    // A write may take only part of the bytes, so the rest is offered again; an error ends the
    // loop silently.
    while (done < bytes.size()) {
        ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

std::vector<std::uint8_t> PtyPair::Read(std::size_t n, std::chrono::milliseconds timeout) const {
    std::vector<std::uint8_t> out;
    while (out.size() < n) {
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(timeout.count())) <= 0) break;
        std::uint8_t buf[256];
        // Never asks for more than is still missing, so later bytes stay queued for the next call:
        // for n = 300 it asks for at most 256 first, and 44 if all of those came.
        std::size_t want = n - out.size();
        if (want > sizeof buf) want = sizeof buf;
        ssize_t got = ::read(master_, buf, want);
        if (got <= 0) break;
        out.insert(out.end(), buf, buf + got);
    }
    return out;
}

bool PtyPair::WaitQueued(std::size_t n, std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int queued = 0;
        // FIONREAD reports the number of waiting bytes and leaves them in place for the program
        // under test.
        if (ioctl(slave_, FIONREAD, &queued) == 0 && static_cast<std::size_t>(queued) >= n)
            return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

std::vector<std::uint8_t> PtyPair::Drain(int quietMs) const {
    std::vector<std::uint8_t> out;
    for (;;) {
        pollfd p{master_, POLLIN, 0};
        // The quiet time starts anew after each chunk, so a line that keeps sending keeps this
        // loop running.
        if (poll(&p, 1, quietMs) <= 0) break;
        std::uint8_t buf[256];
        ssize_t got = ::read(master_, buf, sizeof buf);
        if (got <= 0) break;
        out.insert(out.end(), buf, buf + got);
    }
    return out;
}

}  // namespace kit::test
