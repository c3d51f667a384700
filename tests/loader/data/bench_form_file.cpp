// Reads and checks a generated form file of 16 tables with 5000 rows each and prints the time per
// file; then reads (and checks) form files close to the 64 MB input cap, the densest a person could
// give of every kind, each in a child process of its own, and prints each child's peak memory. Not
// a test: the figures are for a person to judge (the goals are well under 100 ms per ordinary file
// and under 512 MB peak for any file the reader takes).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "loader/data/Convert.h"
#include "loader/data/Eprj.h"
#include "loader/data/Prompt.h"
#include "protocol/FileStore.h"
#include "tests/support/TempDir.h"

using namespace zemtab;

namespace {

constexpr int kTables = 16;
constexpr int kRows = 5000;
constexpr int kRounds = 20;
// A little under the reader's cap, so that every file is read.
constexpr std::size_t kBig = sork::kMaxInputFile - 64;

std::string sampleFile() {
    std::string text;
    for (int t = 0; t < kTables; ++t) {
        text += "\r\n\r\n# \xD0\xE5\xE7\xE5\xF0\xE2\xF3\xE0\xF0 " + std::to_string(t + 1) + "\r\n";
        for (int j = 0; j < kRows; ++j) {
            if (j % 10 == 0) text += "\r\n| ";
            const double litres = 70.0 * j + 3.0 * t * std::sin(j / 50.0);
            char cell[16];
            std::snprintf(cell, sizeof cell, " %6ld", std::lround(litres));
            text += cell;
        }
    }
    return text;
}

// A header, then the piece `row(i)` for i = 0, 1, ... until the file would pass kBig bytes; `forms`
// headers spread evenly over it.
std::string bigFile(int forms, const std::function<std::string(long)>& row) {
    std::string text;
    text.reserve(kBig);
    const std::size_t share = kBig / static_cast<std::size_t>(forms);
    long i = 0;
    for (int f = 0; f < forms; ++f) {
        text += (text.empty() || text.back() == '\n' ? "# big " : "\n# big ") +
                std::to_string(f + 1) + "\n";
        const std::size_t end = share * static_cast<std::size_t>(f + 1);
        for (;; ++i) {
            const std::string piece = row(i);
            if (text.size() + piece.size() > end) break;
            text += piece;
        }
    }
    return text;
}

struct Case {
    const char* what;
    const char* name;
    std::function<std::string()> text;
};

// Peak resident memory (KiB) and milliseconds of a child that loads the file and, with check,
// runs the check pass over it; the child's exit status tells whether the load succeeded.
struct Run {
    long peakKiB = 0;
    double ms = 0;
    bool loaded = false;
};

Run runChild(const std::string& path, bool check) {
    Run run;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        StderrPrompt quiet;  // one line on standard error if the file is refused
        PromptGuard guard(quiet);
        EPROJECT p;
        const bool ok = p.Load(path);
        if (ok && check) p.Check();
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid) return run;
    run.ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    run.peakKiB = usage.ru_maxrss;
    run.loaded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

std::string took(const Run& run) {
    return run.loaded ? std::to_string(static_cast<long>(run.ms)) + " ms" : "refused";
}

}  // namespace

int main() {
    kit::test::TempDir dir;
    const std::string path = (dir / "bench.fs").string();
    kit::test::WriteFile(path, sampleFile());

    double best = 1e9;
    double total = 0;
    int marks = 0;
    for (int r = 0; r < kRounds; ++r) {
        const auto start = std::chrono::steady_clock::now();
        EPROJECT p;
        if (!p.Load(path)) return 1;
        p.Check();
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        for (int i = 0; i < p.Count(); ++i) marks += p.Converted(i) ? 1 : 0;
        best = ms < best ? ms : best;
        total += ms;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("form file: %d tables x %d rows, %zu bytes\n", kTables, kRows,
                kit::test::ReadFile(path).size());
    std::printf(
        "read + check: best %.2f ms, mean %.2f ms per file (%d rounds, %d tables converted)\n",
        best, total / kRounds, kRounds, marks);
    std::printf("peak memory: %ld KiB\n\n", usage.ru_maxrss);

    const std::vector<Case> cases = {
        {"kind 1, one-digit volumes on one line", "dense.fs",
         [] { return bigFile(1, [](long i) { return i == 0 ? std::string("|") : " 1"; }); }},
        {"kind 1, 16 tables, 10 volumes a line", "lines.fs",
         [] { return bigFile(16, [](long) { return "\n| 1 1 1 1 1 1 1 1 1 1"; }); }},
        {"kind 1, 16 x 64320 rows of long volumes", "long.fs",
         [] {
             std::string line = "\n|";
             for (int k = 0; k < 10; ++k) line += " " + std::string(64, '7');
             return bigFile(16, [&](long) { return line; });
         }},
        {"kind 2, one-digit volumes", "dense.fs1",
         [] { return bigFile(1, [](long) { return "1 "; }); }},
        {"kind 3, one-digit volumes", "dense.fs2",
         [] { return bigFile(1, [](long) { return "1\n"; }); }},
        {"kind 4, level alone a line", "lone.f1",
         [] { return bigFile(1, [](long) { return "|1\n"; }); }},
        {"kind 4, 16 tables, one-digit pairs", "pairs.f1",
         [] { return bigFile(16, [](long) { return "|1 1\n"; }); }},
        {"kind 4, pairs out of level order", "shuffled.f1",
         [] {
             return bigFile(1, [](long i) {
                 return "|" + std::to_string(i * 7919 % 6000000) + " " + std::to_string(i % 97) +
                        "\n";
             });
         }},
        {"CSV, one row repeated", "repeated.csv",
         [] { return bigFile(1, [](long i) { return i == 0 ? "0;0\n1;1\n" : "0;0\n"; }); }},
        {"CSV, tenths from the top down, repeated", "down.csv",
         [] {
             return bigFile(1, [](long i) {
                 const long level = 655300 - i % 655300;  // every level ten times over
                 char row[32];
                 std::snprintf(row, sizeof row, "%ld,%ld;%ld\n", level / 10, level % 10,
                               level % 97);
                 return std::string(row);
             });
         }},
    };
    const Run idle = runChild((dir / "none.fs").string(), false);
    std::printf("a child that reads nothing peaks at %.0f MiB\n",
                static_cast<double>(idle.peakKiB) / 1024);
    std::printf("%-42s %9s %8s %10s %8s %10s\n", "file near the 64 MB cap", "MB", "read",
                "peak MiB", "+check", "peak MiB");
    for (const Case& c : cases) {
        const std::string big = (dir / c.name).string();
        std::size_t bytes = 0;
        {
            const std::string text = c.text();
            bytes = text.size();
            kit::test::WriteFile(big, text);
        }
        const Run read = runChild(big, false);
        const Run checked = runChild(big, true);
        std::printf("%-42s %9.1f %8s %10.0f %8s %10.0f\n", c.what,
                    static_cast<double>(bytes) / (1 << 20), took(read).c_str(),
                    static_cast<double>(read.peakKiB) / 1024, took(checked).c_str(),
                    static_cast<double>(checked.peakKiB) / 1024);
        std::remove(big.c_str());
    }
    return 0;
}
