/*
 * Gives root up for good in a child process before the check runs there, and hands files to the id
 * that child takes.
 */
#include "tests/support/Unprivileged.h"

#include <grp.h>
#include <unistd.h>

#include "tests/support/Process.h"

namespace kit::test {

namespace {

// A body that returns 125 is reported as -1 too.
constexpr int kCannotDrop = 125;

}  // namespace

void GiveToUnprivileged(const std::filesystem::path& path) {
    if (::geteuid() != 0) return;
    static_cast<void>(::chown(path.c_str(), kUnprivilegedId, kUnprivilegedId));
}

int AsUnprivileged(const std::function<int()>& body, int timeoutMs) {
    const int code = InChild(
        [&body] {
            if (::geteuid() == 0) {
                // Groups and gid go first: after setuid the right to change them is gone.
                if (::setgroups(0, nullptr) != 0 || ::setgid(kUnprivilegedId) != 0 ||
                    ::setuid(kUnprivilegedId) != 0)
                    return kCannotDrop;
            }
            if (::geteuid() == 0 || ::setuid(0) == 0) return kCannotDrop;
            return body();
        },
        timeoutMs);
    return code == kCannotDrop ? -1 : code;
}

}  // namespace kit::test
