// Checks that need a user without root's rights: file modes and device permissions mean nothing
// to root, and the tests run as root in CI. A child process gives root up and runs the check.
#pragma once

#include <filesystem>
#include <string>

#include "tests/support/Process.h"

namespace kit::test {

// The user and group a root test process becomes ("nobody" on Debian).
inline constexpr unsigned kUnprivilegedId = 65534;

// Hands path (a test's own folder or file) to the unprivileged user when this process is root,
// so that the child of FailedStepAsUnprivileged may work in it; does nothing otherwise.
void GiveToUnprivileged(const std::filesystem::path& path);

// Runs a check of steps (Process.h) in a child process that is not root (uid and gid 65534 when
// this process is root, this process's own user otherwise) and gives back the name of the step
// that failed, "" when every step held; "giving root up" when the child could not, and how the
// child ended when it could not say.
std::string FailedStepAsUnprivileged(const Steps& steps, int timeoutMs = 20000);

}  // namespace kit::test
