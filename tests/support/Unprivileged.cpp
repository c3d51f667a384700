#include "tests/support/Unprivileged.h"

#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace kit::test {

namespace {

constexpr int kCannotDrop = 125;
constexpr int kPollMs = 5;

}  // namespace

void GiveToUnprivileged(const std::filesystem::path& path) {
    if (::geteuid() != 0) return;
    static_cast<void>(::chown(path.c_str(), kUnprivilegedId, kUnprivilegedId));
}

int AsUnprivileged(const std::function<int()>& body, int timeoutMs) {
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        if (::geteuid() == 0) {
            if (::setgroups(0, nullptr) != 0 || ::setgid(kUnprivilegedId) != 0 ||
                ::setuid(kUnprivilegedId) != 0)
                ::_exit(kCannotDrop);
        }
        if (::geteuid() == 0 || ::setuid(0) == 0) ::_exit(kCannotDrop);
        ::_exit(body());
    }
    for (int waited = 0; waited < timeoutMs; waited += kPollMs) {
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child) {
            if (!WIFEXITED(status) || WEXITSTATUS(status) == kCannotDrop) return -1;
            return WEXITSTATUS(status);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    return -1;
}

}  // namespace kit::test
