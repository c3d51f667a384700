// kordo in server mode as a polling station sees it: kordo runs in tmux with the server window
// open on one end of a pseudo-terminal pair, then as kordo --serve without a screen, and this
// program, the master on the other end, sends data requests back to back to each. It prints, for
// each, the median and 99th percentile time from the command byte to the last answer byte,
// kordo's CPU time for the requests, and its CPU time while the server stands idle. Goals: median
// under 2 ms, 99th percentile under 10 ms, idle under 1 % of a core. BENCH_REQUESTS (500) and
// BENCH_IDLE_SECONDS (5) change the run.
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "protocol/Commands.h"
#include "tests/support/Process.h"
#include "tests/support/Pty.h"
#include "tests/support/TempDir.h"
#include "tests/support/TmuxSession.h"

namespace {

using Clock = std::chrono::steady_clock;

int envNumber(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v != nullptr && std::atoi(v) > 0 ? std::atoi(v) : fallback;
}

// User and system CPU seconds of a process so far.
double cpuSeconds(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(stat.substr(close + 2));
    std::string f;
    long utime = 0;
    long stime = 0;
    for (int i = 3; i <= 15 && fields >> f; ++i) {
        if (i == 14) utime = std::stol(f);
        if (i == 15) stime = std::stol(f);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Reads one byte from the master side, waiting at most timeoutMs.
bool readByte(int fd, std::uint8_t& byte, int timeoutMs) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) != 1) return false;
    return ::read(fd, &byte, 1) == 1;
}

// Idle CPU, then the requests back to back; prints the figures under name. False when a request
// went unanswered.
bool measure(const char* name, int pid, const kit::test::PtyPair& line, int requests,
             int idleSeconds) {
    const double idleStart = cpuSeconds(pid);
    std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
    const double idleCpu = cpuSeconds(pid) - idleStart;

    // Requests of every length the initial model answers: link check, state, configuration,
    // level, temperatures, water, codes, mass, and channels answering 4 and 255.
    const std::uint8_t codes[] = {0x10, 0x14, 0x11, 0x20, 0x30, 0x40, 0x70, 0xB0, 0x21, 0x22};
    const sork::CMD_TABLE& table = sork::KordoCommands();
    std::vector<double> times;
    int failed = 0;
    const double busyStart = cpuSeconds(pid);
    const auto wallStart = Clock::now();
    for (int i = 0; i < requests; ++i) {
        const std::uint8_t code = codes[static_cast<std::size_t>(i) % std::size(codes)];
        const sork::CMD_ENTRY& d = *table.Decode(code).descriptor;
        const auto start = Clock::now();
        if (::write(line.Master(), &code, 1) != 1) {
            ++failed;
            continue;
        }
        std::uint8_t status = 0;
        bool whole = readByte(line.Master(), status, 2000);
        if (whole && status == 0 && d.direction == 1) {
            const int n = d.length + (d.length >= 2 ? 1 : 0);
            std::uint8_t b = 0;
            for (int k = 0; k < n && whole; ++k) whole = readByte(line.Master(), b, 2000);
        }
        if (!whole) {
            ++failed;
            continue;
        }
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    const double wall = std::chrono::duration<double>(Clock::now() - wallStart).count();
    const double busyCpu = cpuSeconds(pid) - busyStart;

    if (times.empty()) {
        std::fprintf(stderr, "bench_kordo_server: %s: no request was answered\n", name);
        return false;
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    const double p99 = times[std::min(times.size() - 1, times.size() * 99 / 100)];
    std::printf("%s: %zu of %d requests answered in %.2f s\n", name, times.size(), requests, wall);
    std::printf(
        "  command byte to last answer byte: median %.3f ms (goal: under 2 ms), "
        "99th percentile %.3f ms (goal: under 10 ms), longest %.3f ms\n",
        median, p99, times.back());
    std::printf("  kordo's CPU time for the requests: %.3f s (%.1f %% of one core)\n", busyCpu,
                100.0 * busyCpu / wall);
    std::printf("  idle for %d s: CPU %.3f s, %.2f %% of one core (goal: under 1 %%)\n",
                idleSeconds, idleCpu, 100.0 * idleCpu / idleSeconds);
    return failed == 0;
}

// The server window in tmux.
bool benchWindow(const std::string& kordo, int requests, int idleSeconds) {
    kit::test::TempDir dir;
    kit::test::PtyPair line;
    const kit::test::TmuxSession tmux("exec env TERM=tmux-256color LANG=C.UTF-8 SORK_COM1=" +
                                          kit::test::ShellQuoted(line.SlavePath()) + " " +
                                          kit::test::ShellQuoted(kordo),
                                      dir.Path());
    const int pid = tmux.PanePid();
    // The service menu opens by itself; its second item is the server.
    if (pid <= 0 || !tmux.WaitForText("Сервер (Сорк)")) {
        std::fprintf(stderr, "bench_kordo_server: kordo did not start\n");
        return false;
    }
    tmux.Keys("Down Enter");
    if (!tmux.WaitForText("ДАННЫЕ КАНАЛА")) {
        std::fprintf(stderr, "bench_kordo_server: the server window did not open\n");
        return false;
    }
    return measure("kordo's server window", pid, line, requests, idleSeconds);
}

// kordo --serve, its records going to /dev/null.
bool benchServe(const std::string& kordo, int requests, int idleSeconds) {
    kit::test::TempDir dir;
    kit::test::PtyPair line;
    int in[2];
    int err[2];
    if (pipe(in) != 0 || pipe(err) != 0) return false;
    const int devNull = open("/dev/null", O_WRONLY);
    const int pid = kit::test::SpawnProgram(kordo, {"--serve"}, in[0], devNull, err[1],
                                            {{"SORK_COM1", line.SlavePath()}}, {in[1], err[0]});
    close(in[0]);
    close(err[1]);
    close(devNull);
    // Requests are answered once it says so.
    std::string said;
    char buf[512];
    pollfd p{err[0], POLLIN, 0};
    while (said.find("сервер ждёт запросов") == std::string::npos && poll(&p, 1, 10000) == 1) {
        const ssize_t n = ::read(err[0], buf, sizeof buf);
        if (n <= 0) break;
        said.append(buf, static_cast<std::size_t>(n));
    }
    bool ok = said.find("сервер ждёт запросов") != std::string::npos;
    if (!ok)
        std::fprintf(stderr, "bench_kordo_server: kordo --serve did not start: %s\n", said.c_str());
    if (ok) ok = measure("kordo --serve", pid, line, requests, idleSeconds);
    close(in[1]);  // the end of its input ends it
    int status = 0;
    waitpid(pid, &status, 0);
    close(err[0]);
    return ok;
}

}  // namespace

int main() {
    const int requests = envNumber("BENCH_REQUESTS", 500);
    const int idleSeconds = envNumber("BENCH_IDLE_SECONDS", 5);
    const std::string kordo = kit::test::BinaryPath("dispatcher/shell/kordo").string();
    if (access(kordo.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "bench_kordo_server: %s is not built\n", kordo.c_str());
        return 1;
    }
    const bool window = benchWindow(kordo, requests, idleSeconds);
    const bool serve = benchServe(kordo, requests, idleSeconds);
    return window && serve ? 0 : 1;
}
