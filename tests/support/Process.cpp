/*
 * Starts child processes with fork and brings back their output and how they ended. SpawnProgram
 * wires up descriptors and replaces the child with a program; RunProgram builds on it with three
 * pipes, a poll loop and a deadline. InChild runs a function in a forked copy of the test program
 * instead, and FailedStepInChild adds a pipe to it that carries text back. RunProgram and the two
 * in-child functions reap their child before returning, whereas a caller of SpawnProgram has to
 * wait for the pid itself.
 */
#include "tests/support/Process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace kit::test {

int SpawnProgram(const std::string& program, const std::vector<std::string>& args, int in, int out,
                 int err, const std::map<std::string, std::string>& extraEnv,
                 const std::vector<int>& closeInChild) {
    const pid_t pid = fork();
    // The parent leaves here with the pid, or with -1 when fork failed; everything below runs in
    // the child.
    if (pid != 0) return pid;
    const int fds[3] = {in, out, err};
    for (int target = 0; target < 3; ++target) {
        if (fds[target] >= 0 && fds[target] != target) dup2(fds[target], target);
    }
    // The originals are closed after all three copies are made, since one descriptor may serve
    // several targets, as when /dev/null is given for all three. Closing it again then merely
    // fails.
    for (int fd : fds) {
        if (fd > 2) close(fd);
    }
    // A child that kept the write end of its own input pipe would never see the end of its input.
    for (int fd : closeInChild) {
        if (fd > 2) close(fd);
    }
    for (const auto& [k, v] : extraEnv) setenv(k.c_str(), v.c_str(), 1);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    // Reached when execv failed. _exit skips the exit handlers and the stdio buffers copied from
    // the parent, which would otherwise run or be printed twice.
    _exit(127);
}

ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::map<std::string, std::string>& extraEnv,
                         const std::string& input, int timeoutMs) {
    int inPipe[2], outPipe[2], errPipe[2];
    if (pipe(inPipe) != 0 || pipe(outPipe) != 0 || pipe(errPipe) != 0) return {};
    const pid_t pid = SpawnProgram(program, args, inPipe[0], outPipe[1], errPipe[1], extraEnv,
                                   {inPipe[1], outPipe[0], errPipe[0]});
    // The parent gives up its copies of the child's ends; with a write end still open here, the
    // reads below would never report the end of the output.
    close(inPipe[0]);
    close(outPipe[1]);
    close(errPipe[1]);
    if (!input.empty()) {
        ssize_t ignored = write(inPipe[1], input.data(), input.size());
        (void)ignored;
    }
    // Closing ends the child's input; with no input given, the child reads end of file at once.
    close(inPipe[1]);

    ProcessResult r;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool outOpen = true, errOpen = true;
    // The loop ends when both streams have ended, not when the child exits, so output still in the
    // pipes is collected.
    while (outOpen || errOpen) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
        if (left <= 0) {
            kill(pid, SIGKILL);
            break;
        }
        // poll skips an entry whose descriptor is -1 and leaves its revents 0, so a stream that
        // has ended is not read again.
        pollfd fds[2] = {{outOpen ? outPipe[0] : -1, POLLIN, 0},
                         {errOpen ? errPipe[0] : -1, POLLIN, 0}};
        if (poll(fds, 2, static_cast<int>(left)) <= 0) continue;
        char buf[4096];
        for (int i = 0; i < 2; ++i) {
            // Any event leads to a read, a hang-up included: the read takes what is left and then
            // returns 0, which marks the stream as ended.
            if (fds[i].revents == 0) continue;
            ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n <= 0) {
                (i == 0 ? outOpen : errOpen) = false;
                continue;
            }
            (i == 0 ? r.out : r.err).append(buf, static_cast<std::size_t>(n));
        }
    }
    close(outPipe[0]);
    close(errPipe[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed at the deadline gives -1 here, and the output gathered until then is kept.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

int InChild(const std::function<int()>& body, int timeoutMs) {
    constexpr int kPollMs = 5;
    const pid_t child = fork();
    if (child < 0) return -1;
    // The body works on a copy of the test's memory, so its changes do not reach the parent. Only
    // the low eight bits of its result survive as an exit code: 256 would arrive as 0.
    if (child == 0) _exit(body());
    for (int waited = 0; waited < timeoutMs; waited += kPollMs) {
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return -1;
}

std::string FailedStepInChild(const Steps& steps, int timeoutMs) {
    int fds[2];
    if (pipe(fds) != 0) return "no pipe to the child";
    const int code = InChild(
        [&] {
            close(fds[0]);
            const std::string failed = steps();
            // A step's name is far shorter than a pipe holds: the write does not wait.
            const ssize_t ignored = write(fds[1], failed.data(), failed.size());
            (void)ignored;
            return failed.empty() ? 0 : 1;
        },
        timeoutMs);
    // The parent's write end must be closed before reading, or the loop below would wait forever.
    // InChild has already reaped the child, so its text is waiting in the pipe.
    close(fds[1]);
    std::string failed;
    char buf[256];
    for (ssize_t n = 0; (n = read(fds[0], buf, sizeof buf)) > 0;) failed.append(buf, buf + n);
    close(fds[0]);
    // Exit code and text have to agree: code 1 without a name is reported as an exit, not as a
    // failed step.
    if (code == 0 && failed.empty()) return "";
    if (code == 1 && !failed.empty()) return failed;
    if (code == -1)
        return "the child was ended by a signal or ran past " + std::to_string(timeoutMs) + " ms";
    return "the child exited with " + std::to_string(code);
}

}  // namespace kit::test
