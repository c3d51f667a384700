#include "tests/support/Unprivileged.h"

#include <grp.h>
#include <unistd.h>

#include "tests/support/Process.h"

namespace kit::test {

namespace {

// Root's rights given up for good, where this process has them.
bool GiveRootUp() {
    if (::geteuid() == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kUnprivilegedId) != 0 ||
            ::setuid(kUnprivilegedId) != 0)
            return false;
    }
    return ::geteuid() != 0 && ::setuid(0) != 0;
}

}  // namespace

void GiveToUnprivileged(const std::filesystem::path& path) {
    if (::geteuid() != 0) return;
    static_cast<void>(::chown(path.c_str(), kUnprivilegedId, kUnprivilegedId));
}

std::string FailedStepAsUnprivileged(const Steps& steps, int timeoutMs) {
    return FailedStepInChild([&steps] { return GiveRootUp() ? steps() : "giving root up"; },
                             timeoutMs);
}

}  // namespace kit::test
