// Reads and checks a generated form file of 16 tables with 5000 rows each; prints the time per file
// and the peak memory of the process. Not a test: the figures are for a person to judge (the goal
// is well under 100 ms per file).
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

#include "loader/data/Convert.h"
#include "loader/data/Eprj.h"
#include "tests/support/TempDir.h"

using namespace zemtab;

namespace {

constexpr int kTables = 16;
constexpr int kRows = 5000;
constexpr int kRounds = 20;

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
    const long samplePeak = usage.ru_maxrss;

    // The densest file a person could give: 10 MB of one-digit volumes, 5 million rows.
    std::string dense = "# dense\n|";
    for (int i = 0; i < 5 << 20; ++i) dense += " 1";
    const std::string densePath = (dir / "dense.fs").string();
    kit::test::WriteFile(densePath, dense);
    const std::size_t denseBytes = dense.size();
    dense = std::string();
    const auto denseStart = std::chrono::steady_clock::now();
    bool denseRead = false;
    {
        EPROJECT p;
        denseRead = p.Load(densePath);
        if (denseRead) p.Check();
    }
    const double denseMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - denseStart)
            .count();
    getrusage(RUSAGE_SELF, &usage);
    std::printf("form file: %d tables x %d rows, %zu bytes\n", kTables, kRows,
                kit::test::ReadFile(path).size());
    std::printf(
        "read + check: best %.2f ms, mean %.2f ms per file (%d rounds, %d tables converted)\n",
        best, total / kRounds, kRounds, marks);
    std::printf("peak memory: %ld KiB\n", samplePeak);
    std::printf("dense file: %zu bytes, %s in %.0f ms, peak memory then %ld KiB\n", denseBytes,
                denseRead ? "read + check" : "refused", denseMs, usage.ru_maxrss);
    return 0;
}
