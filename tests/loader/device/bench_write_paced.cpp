// Writes 16 tables of 3000 points each to the simulated unit pacing at 9600 baud, 8 data bits,
// even parity, 1 stop bit, and prints the time the write took against the line's own time for
// every byte that crossed the line. The goal is a line share of at least 95 %. The same write then
// goes through Debian's ser2net, raw TCP on 127.0.0.1, in front of the unit's pseudo-terminal, as
// a site's serial device server would carry it: the goal is at most 1.05 times the time on the
// pseudo-terminal itself. Last, with the unit holding those tables, the write as the loader runs
// it by default, after the backup (the unit's tables read and saved as a form file), against the
// write alone: the cost of the backup.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "loader/data/Prompt.h"
#include "loader/device/Backup.h"
#include "loader/device/PortLink.h"
#include "loader/device/Slink.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/Ser2net.h"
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

    // One operation through the line at path (a write of the group, or a read into into): its
    // time and result text; after runs on the finished operation.
    const auto runThrough = [&](const std::string& path, std::string& result,
                                GROUPTAB* into = nullptr,
                                const std::function<void(const SLINK&)>& after = {}) {
        PortLink link([&](sork::PCI& pci, sork::KMASTER& master) {
            pci.SetDevicePath(path);
            pci.Configure(sork::LineChoice{});
            // A pseudo-terminal takes the master's bytes at once, so the wait for the status
            // after a block covers the line time of the whole block the unit is still
            // receiving.
            master.Setup(&pci, 120000, false);
        });
        ScriptedPrompt prompt;
        PromptGuard guard(prompt);
        const auto start = std::chrono::steady_clock::now();
        {
            SLINK op(link);
            op.SetOperation(into != nullptr ? kOpRead : kOpWrite, into != nullptr ? into : &group);
            op.Run();
            result = op.ResultText();
            if (after) after(op);
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    const auto writeThrough = [&](const std::string& path, std::string& result) {
        return runThrough(path, result);
    };

    std::string result;
    const double totalS = writeThrough(unit.SlavePath(), result);
    const double lineS = std::chrono::duration<double>(unit.Channel().LineTime()).count();
    const long long bytes = unit.Channel().BytesSent() + unit.Channel().BytesReceived();
    std::printf("write of %d tables x %d points to row %d at 9600 8E1: %s\n", kTablesWritten,
                kPoints, kRow, result.c_str());
    std::printf("bytes on the line  %lld\n", bytes);
    std::printf("line time          %.3f s\n", lineS);
    std::printf("total time         %.3f s\n", totalS);
    std::printf("line share         %.1f %% (goal: at least 95 %%)\n", 100.0 * lineS / totalS);
    bool ok = result == "Готов";

    if (!kit::test::HaveSer2net()) {
        std::printf("ser2net is not installed: no network write\n");
    } else {
        kit::test::TempDir dir;
        kit::test::Ser2net server(dir.Path(), unit.SlavePath(), false);
        std::string netResult;
        const double netS = writeThrough(server.Url(), netResult);
        std::printf("through ser2net    %.3f s (%s, raw TCP on 127.0.0.1): %s\n", netS,
                    server.Url().c_str(), netResult.c_str());
        std::printf("network ratio      %.3f (goal: at most 1.05)\n", netS / totalS);
        ok = ok && netResult == "Готов";
    }

    // The backup before the next write: the read and the form file, beside a journal of the
    // bench's own; then the write alone.
    kit::test::TempDir backups;
    ::setenv("ZEMTAB_JOURNAL", (backups / "journal.tsv").c_str(), 1);
    GROUPTAB old;
    std::string readResult;
    std::string kept = "not kept";
    const double backupS = runThrough(unit.SlavePath(), readResult, &old, [&](const SLINK& op) {
        std::string path;
        std::string error;
        if (op.Succeeded()) kept = SaveBackup(old, op.VersionText(), path, error) ? "kept" : error;
    });
    std::string againResult;
    const double againS = writeThrough(unit.SlavePath(), againResult);
    std::printf("\nthe same write again, the unit holding the tables: %s\n", againResult.c_str());
    std::printf("backup (read + form file) %.3f s: %s, %s\n", backupS, readResult.c_str(),
                kept.c_str());
    std::printf("write alone        %.3f s\n", againS);
    std::printf("backup + write     %.3f s (%.0f %% more than the write alone)\n", backupS + againS,
                100.0 * backupS / againS);
    ok = ok && againResult == "Готов" && kept == "kept";
    unit.Stop();
    return ok ? 0 : 1;
}
