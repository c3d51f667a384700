// The calibration record of 16 tables of 5000 points each, and of 16 of 65535 (the most a unit
// holds), written as zemtab-cli writes it: prints the time per record, its size, and the process's
// peak memory. Figures to watch (the goals: under 2 s, and under 5 s for the largest, under
// 200 MB), never a pass or fail.
#include <sys/resource.h>

#include <QGuiApplication>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

#include "loader/data/Fdata.h"
#include "loader/report/Record.h"
#include "tests/support/TempDir.h"

using namespace zemtab;

namespace {

// The process's processor time in seconds, which a machine busy with other work changes less than
// the time on the clock.
double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

constexpr int kTables = 16;

FDATA benchTables(int points) {
    FDATA tables;
    for (int t = 0; t < kTables; ++t) {
        FORMA* f = tables.OpenForm(1);
        f->SetTitle("\xD0\xE5\xE7\xE5\xF0\xE2\xF3\xE0\xF0 " + std::to_string(t + 1));
        for (int i = 0; i < points; ++i) {
            // A horizontal cylinder's rising curve with a ripple, one step too steep for the byte
            // coding.
            const long long v = std::llround(20.0 * i + i * static_cast<double>(i) / 50 +
                                             3.0 * t * std::sin(i / 40.0)) +
                                (i == points / 2 ? 300 : 0);
            f->AppendRow("", std::to_string(v));
        }
    }
    return tables;
}

// Writes the record of tables of the given points rounds times; false when it was not written.
bool measure(int points, int rounds, const std::string& path) {
    const FDATA tables = benchTables(points);
    double best = 1e9;
    double bestCpu = 1e9;
    for (int r = 0; r < rounds; ++r) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = cpuSeconds();
        if (!WriteRecord(tables, {"bench.fs", std::time(nullptr), "bench_report"}, path)) {
            std::fprintf(stderr, "bench_report: the record was not written\n");
            return false;
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        const double cpu = cpuSeconds() - cpuStart;
        best = std::min(best, took.count());
        bestCpu = std::min(bestCpu, cpu);
        std::printf("%d x %d, record %d: %.3f s (processor %.3f s)\n", kTables, points, r + 1,
                    took.count(), cpu);
    }
    const std::string pdf = kit::test::ReadFile(path);
    std::printf(
        "%d tables x %d points: best %.3f s per record, processor %.3f s (goal < %s), "
        "%zu KB of PDF\n",
        kTables, points, best, bestCpu, points > 5000 ? "5 s" : "2 s", pdf.size() / 1024);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    kit::test::TempDir dir;
    const std::string path = (dir / "bench.pdf").string();
    if (!measure(5000, 3, path) || !measure(65535, 1, path)) return 1;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak memory %.1f MB (goal < 200 MB)\n",
                static_cast<double>(usage.ru_maxrss) / 1024);
    return 0;
}
