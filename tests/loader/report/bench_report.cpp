// The calibration record of 16 tables of 5000 points each, written as zemtab-cli writes it: prints
// the time per record, its pages and size, and the process's peak memory. A figure to watch (the
// goal is under 2 s and under 200 MB), never a pass or fail.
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
constexpr int kPoints = 5000;
constexpr int kRounds = 3;

FDATA benchTables() {
    FDATA tables;
    for (int t = 0; t < kTables; ++t) {
        FORMA* f = tables.OpenForm(1);
        f->SetTitle("\xD0\xE5\xE7\xE5\xF0\xE2\xF3\xE0\xF0 " + std::to_string(t + 1));
        for (int i = 0; i < kPoints; ++i) {
            // A horizontal cylinder's rising curve with a ripple, one step too steep for the byte
            // coding.
            const long long v = std::llround(20.0 * i + i * static_cast<double>(i) / 50 +
                                             3.0 * t * std::sin(i / 40.0)) +
                                (i == 2500 ? 300 : 0);
            f->AppendRow("", std::to_string(v));
        }
    }
    return tables;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const FDATA tables = benchTables();
    kit::test::TempDir dir;
    const std::string path = (dir / "bench.pdf").string();

    double best = 1e9;
    double bestCpu = 1e9;
    for (int r = 0; r < kRounds; ++r) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = cpuSeconds();
        if (!WriteRecord(tables, {"bench.fs", std::time(nullptr), "bench_report"}, path)) {
            std::fprintf(stderr, "bench_report: the record was not written\n");
            return 1;
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        const double cpu = cpuSeconds() - cpuStart;
        best = std::min(best, took.count());
        bestCpu = std::min(bestCpu, cpu);
        std::printf("record %d: %.3f s (processor %.3f s)\n", r + 1, took.count(), cpu);
    }
    const std::string pdf = kit::test::ReadFile(path);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf(
        "%d tables x %d points: best %.3f s per record, processor %.3f s (goal < 2 s), "
        "%zu KB of PDF\n",
        kTables, kPoints, best, bestCpu, pdf.size() / 1024);
    std::printf("peak memory %.1f MB (goal < 200 MB)\n",
                static_cast<double>(usage.ru_maxrss) / 1024);
    return 0;
}
