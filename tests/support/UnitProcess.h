// The unitsim program of the build, started on a new pseudo-terminal for a test and stopped with
// SIGTERM at the end of it (or when the object goes), its summary collected.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/Process.h"
#include "tests/support/TempDir.h"

namespace kit::test {

class UnitProcess {
public:
    explicit UnitProcess(const std::vector<std::string>& args) {
        int out[2];
        if (pipe(out) != 0) return;
        const std::string program = BinaryPath("unitsim/unitsim").string();
        pid_ = SpawnProgram(program, args, -1, out[1], -1, {}, {out[0]});
        close(out[1]);
        out_ = out[0];
        // The first line is the line's path.
        while (path_.empty() || path_.back() != '\n') {
            const std::string more = ReadSome(5000);
            if (more.empty()) break;
            path_ += more;
        }
        const std::size_t end = path_.find('\n');
        if (end != std::string::npos) {
            rest_ = path_.substr(end + 1);
            path_.resize(end);
        }
    }
    ~UnitProcess() { Stop(); }
    UnitProcess(const UnitProcess&) = delete;
    UnitProcess& operator=(const UnitProcess&) = delete;

    const std::string& Path() const { return path_; }
    bool Running() const { return pid_ > 0 && exit_ < -1; }

    // SIGTERM (or the signal given), then what the unit printed after its path (the summary);
    // the exit code in Exit().
    std::string Stop(int signal = SIGTERM) {
        if (pid_ <= 0 || exit_ >= -1) return rest_;
        kill(pid_, signal);
        for (;;) {
            const std::string more = ReadSome(5000);
            if (more.empty()) break;
            rest_ += more;
        }
        int status = 0;
        waitpid(pid_, &status, 0);
        exit_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        close(out_);
        return rest_;
    }
    int Exit() const { return exit_; }

private:
    std::string ReadSome(int timeoutMs) {
        pollfd p{out_, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0) return {};
        char buf[4096];
        const ssize_t n = read(out_, buf, sizeof buf);
        return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
    }

    pid_t pid_ = -1;
    int out_ = -1;
    int exit_ = -2;  // -2 while running
    std::string path_;
    std::string rest_;
};

}  // namespace kit::test
