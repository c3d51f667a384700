// Writes 16 tables of 3000 points each to the simulated unit pacing at 9600 baud, 8 data bits,
// even parity, 1 stop bit, and prints the time the write took against the line's own time for
// every byte that crossed the line. The goal is a line share of at least 95 %. Then, with the
// unit holding those tables, the write as the loader runs it by default, after the backup (the
// unit's tables read and saved as a form file), against the write alone: the cost of the backup.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "loader/data/Prompt.h"
#include "loader/device/Backup.h"
#include "loader/device/PortLink.h"
#include "loader/device/Slink.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TempDir.h"
#include "tests/support/UnitOnPty.h"

int main() {
    using namespace zemtab;
    constexpr int kTablesWritten = 16;
    constexpr int kPoints = 3000;
    constexpr int kRow = 28;  // Drv517: 16-bit free memory holds the 48032 packed bytes

    GROUPTAB group;
    for (int t = 0; t < kTablesWritten; ++t) {
        PARTAB table(kPoints);
        std::int32_t v = 0, d = 10 + t;
        for (int i = 0; i < kPoints; ++i) {
            table.SetValue(i, v);
            v += d;
            if (i % 50 == 0) d += 1;
        }
        group.Append(table);
        group.SetChannel(t, t + 1);
    }

    kit::test::UnitOnPty unit(kRow);
    unit.Channel().SetPacing(9600, unitsim::FrameBits(8, true, 1));
    unit.Start();
    const std::string path = unit.SlavePath();
    PortLink link([&](sork::PCI& pci, sork::KMASTER& master) {
        pci.SetDevicePath(path);
        pci.Configure(sork::LineChoice{});
        // A pseudo-terminal takes the master's bytes at once, so the wait for the status after a
        // block covers the line time of the whole block the unit is still receiving.
        master.Setup(&pci, 120000, false);
    });

    ScriptedPrompt prompt;
    PromptGuard guard(prompt);
    const auto start = std::chrono::steady_clock::now();
    std::string result;
    {
        SLINK op(link);
        op.SetOperation(kOpWrite, &group);
        op.Run();
        result = op.ResultText();
    }
    const auto total = std::chrono::steady_clock::now() - start;
    const double lineTotalS = std::chrono::duration<double>(unit.Channel().LineTime()).count();
    const long long bytesTotal = unit.Channel().BytesSent() + unit.Channel().BytesReceived();

    // The backup before the next write: the read and the form file, beside a journal of the
    // bench's own.
    kit::test::TempDir dir;
    ::setenv("ZEMTAB_JOURNAL", (dir / "journal.tsv").c_str(), 1);
    const auto backupStart = std::chrono::steady_clock::now();
    std::string backupResult;
    std::string backupPath;
    {
        GROUPTAB old;
        SLINK op(link);
        op.SetOperation(kOpRead, &old);
        op.Run();
        std::string error;
        backupResult = op.Succeeded() && SaveBackup(old, op.VersionText(), backupPath, error)
                           ? "kept"
                           : "not kept: " + op.ResultText() + error;
    }
    const auto backupTime = std::chrono::steady_clock::now() - backupStart;
    const auto againStart = std::chrono::steady_clock::now();
    std::string againResult;
    {
        SLINK op(link);
        op.SetOperation(kOpWrite, &group);
        op.Run();
        againResult = op.ResultText();
    }
    const auto againTime = std::chrono::steady_clock::now() - againStart;
    unit.Stop();

    const double totalS = std::chrono::duration<double>(total).count();
    const double lineS = lineTotalS;
    const long long bytes = bytesTotal;
    std::printf("write of %d tables x %d points to row %d at 9600 8E1: %s\n", kTablesWritten,
                kPoints, kRow, result.c_str());
    std::printf("bytes on the line  %lld\n", bytes);
    std::printf("line time          %.3f s\n", lineS);
    std::printf("total time         %.3f s\n", totalS);
    std::printf("line share         %.1f %% (goal: at least 95 %%)\n", 100.0 * lineS / totalS);
    const double backupS = std::chrono::duration<double>(backupTime).count();
    const double againS = std::chrono::duration<double>(againTime).count();
    std::printf("\nthe same write again, the unit holding the tables: %s\n", againResult.c_str());
    std::printf("backup (read + form file) %.3f s: %s\n", backupS, backupResult.c_str());
    std::printf("write alone        %.3f s\n", againS);
    std::printf("backup + write     %.3f s (%.0f %% more than the write alone)\n", backupS + againS,
                100.0 * backupS / againS);
    return result == "Готов" && againResult == "Готов" && backupResult == "kept" ? 0 : 1;
}
