// Two pseudo-terminals joined by socat, standing in for a null-modem cable between two programs:
// each program opens one end by its path.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/support/Process.h"

namespace kit::test {

inline bool HaveSocat() {
    return std::filesystem::exists("/usr/bin/socat");
}

class SocatPair {
public:
    // The ends are the links a and b in folder. Ready() tells whether socat made them.
    explicit SocatPair(const std::filesystem::path& folder)
        : a_(folder / "line-a"), b_(folder / "line-b") {
        const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
        pid_ = SpawnProgram(
            "/usr/bin/socat",
            {"pty,raw,echo=0,link=" + a_.string(), "pty,raw,echo=0,link=" + b_.string()}, null,
            null, null);
        if (null >= 0) close(null);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!Ready() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ~SocatPair() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    SocatPair(const SocatPair&) = delete;
    SocatPair& operator=(const SocatPair&) = delete;

    bool Ready() const { return std::filesystem::exists(a_) && std::filesystem::exists(b_); }
    const std::filesystem::path& A() const { return a_; }
    const std::filesystem::path& B() const { return b_; }

private:
    std::filesystem::path a_;
    std::filesystem::path b_;
    int pid_ = -1;
};

}  // namespace kit::test
