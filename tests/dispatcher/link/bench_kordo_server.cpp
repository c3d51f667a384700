// kordo in server mode as a polling station sees it: kordo runs in tmux with the server window
// open on one end of a pseudo-terminal pair, and this program, the master on the other end, sends
// data requests back to back. It prints the median and 99th percentile time from the command byte
// to the last answer byte, kordo's CPU time for the requests, and its CPU time while the server
// window stands idle. Goals: median under 2 ms, 99th percentile under 10 ms, idle under 1 % of a
// core. BENCH_REQUESTS (500) and BENCH_IDLE_SECONDS (5) change the run.
#include <poll.h>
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

}  // namespace

int main() {
    const int requests = envNumber("BENCH_REQUESTS", 500);
    const int idleSeconds = envNumber("BENCH_IDLE_SECONDS", 5);
    const std::string kordo = kit::test::BinaryPath("dispatcher/shell/kordo").string();
    if (access(kordo.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "bench_kordo_server: %s is not built\n", kordo.c_str());
        return 1;
    }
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
        return 1;
    }
    tmux.Keys("Down Enter");
    if (!tmux.WaitForText("ДАННЫЕ КАНАЛА")) {
        std::fprintf(stderr, "bench_kordo_server: the server window did not open\n");
        return 1;
    }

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
        std::fprintf(stderr, "bench_kordo_server: no request was answered\n");
        return 1;
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    const double p99 = times[std::min(times.size() - 1, times.size() * 99 / 100)];
    std::printf("kordo server: %zu of %d requests answered in %.2f s\n", times.size(), requests,
                wall);
    std::printf(
        "  command byte to last answer byte: median %.3f ms (goal: under 2 ms), "
        "99th percentile %.3f ms (goal: under 10 ms), longest %.3f ms\n",
        median, p99, times.back());
    std::printf("  kordo's CPU time for the requests: %.3f s (%.1f %% of one core)\n", busyCpu,
                100.0 * busyCpu / wall);
    std::printf(
        "  idle with the server window open for %d s: CPU %.3f s, %.2f %% of one core "
        "(goal: under 1 %%)\n",
        idleSeconds, idleCpu, 100.0 * idleCpu / idleSeconds);
    return failed == 0 ? 0 : 1;
}
