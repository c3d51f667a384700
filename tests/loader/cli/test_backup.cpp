// The unit's old tables kept before every write, and a journal that tells what happened to a write
// cut off half-way: zemtab-cli against the unitsim program, paced at a slow line speed where a
// write must be caught in the middle of its table block.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/Process.h"
#include "tests/support/TempDir.h"
#include "tests/support/UnitProcess.h"

namespace {

namespace fs = std::filesystem;
using kit::test::ProcessResult;
using kit::test::TempDir;
using kit::test::UnitProcess;
using Env = std::map<std::string, std::string>;

const std::string kCli = kit::test::BinaryPath("loader/cli/zemtab-cli").string();
const std::string kSample = kit::test::SourcePath("examples/tank.fs").string();
// Two small tables: what the unit holds before the sample goes in.
const char* const kOldTables = "# one\r\n| 0 10 25 45 70\r\n# two\r\n| 5 300 700\r\n";

ProcessResult cli(const std::vector<std::string>& args, const Env& env) {
    return kit::test::RunProgram(kCli, args, env);
}

std::vector<std::string> split(const std::string& text, char at) {
    std::vector<std::string> parts;
    for (std::size_t from = 0;;) {
        const std::size_t end = text.find(at, from);
        parts.push_back(text.substr(from, end - from));
        if (end == std::string::npos) return parts;
        from = end + 1;
    }
}

// The journal's lines after its header, each split into its fields.
std::vector<std::vector<std::string>> journalLines(const fs::path& path) {
    std::string text = kit::test::ReadFile(path);
    std::vector<std::vector<std::string>> lines;
    if (text.empty() || text.back() != '\n') return lines;
    text.pop_back();
    for (const std::string& line : split(text, '\n')) lines.push_back(split(line, '\t'));
    if (!lines.empty()) lines.erase(lines.begin());
    return lines;
}

std::vector<fs::path> backupsIn(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) files.push_back(entry.path());
    return files;
}

struct Fixture {
    TempDir dir;
    fs::path journal = dir / "journal.tsv";
    fs::path old = dir / "old.fs";
    Env env = {{"ZEMTAB_JOURNAL", journal.string()}};
    Fixture() { kit::test::WriteFile(old, kOldTables); }
};

// The backup is a form file beside the journal, named by time and version and in the journal;
// writing it back gives the unit its old tables.
TEST(Backup, KeptBeforeTheWriteAndWrittenBack) {
    Fixture f;
    UnitProcess unit({"--row", "30", "--load", f.old.string()});
    ProcessResult r = cli({"write", kSample, "--port", unit.Path()}, f.env);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "570 \tГотов\n");
    const std::vector<fs::path> backups = backupsIn(f.dir / "backups");
    ASSERT_EQ(backups.size(), 1u);
    const std::string name = backups[0].filename().string();
    // 20270103T025800Z-570.fs
    EXPECT_EQ(name.size(), 23u) << name;
    EXPECT_EQ(name.substr(8, 1) + name.substr(15), "TZ-570.fs") << name;
    EXPECT_NE(r.err.find("Резервная копия таблиц Ортаны: " + backups[0].string()),
              std::string::npos)
        << r.err;
    const auto lines = journalLines(f.journal);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0][5], "backup");
    EXPECT_EQ(lines[0][13], backups[0].string());
    for (int i : {1, 2}) {
        EXPECT_EQ(lines[i][5], "write");
        EXPECT_EQ(lines[i][14], backups[0].string());  // the write names its backup
    }

    EXPECT_EQ(cli({"compare", f.old.string(), "--port", unit.Path()}, f.env).exitCode, 1);
    r = cli({"write", backups[0].string(), "--port", unit.Path()}, f.env);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    r = cli({"compare", f.old.string(), "--port", unit.Path()}, f.env);
    EXPECT_EQ(r.exitCode, 0) << r.out;
    // The compare's line: same, with the unit's CRC and the project's, which match.
    const auto after = journalLines(f.journal);
    EXPECT_EQ(after.back()[16], "same");
    EXPECT_EQ(after.back()[10], after.back()[15]);
    EXPECT_EQ(after.back()[13], f.old.string());

    // --no-backup: no read, no file.
    r = cli({"write", kSample, "--no-backup", "--port", unit.Path()}, f.env);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(backupsIn(f.dir / "backups").size(), 2u);  // the one before the write back
    EXPECT_EQ(journalLines(f.journal).back()[14], "-");
    // A compare that differs says where, with both CRCs.
    cli({"compare", f.old.string(), "--port", unit.Path()}, f.env);
    const auto differs = journalLines(f.journal).back();
    EXPECT_EQ(differs[16].substr(0, 9), "differs: ") << differs[16];
    EXPECT_NE(differs[10], differs[15]);
    EXPECT_EQ(differs[15].size(), 8u);
}

// The 8 hex digits the first page of FILE's record gives after its CRC label.
std::string recordCrc(const fs::path& file, const fs::path& pdf, const Env& env) {
    EXPECT_EQ(cli({"report", file.string(), pdf.string()}, env).exitCode, 0);
    const ProcessResult text =
        kit::test::RunProgram("/usr/bin/pdftotext", {"-layout", pdf.string(), "-"});
    const std::string label = "CRC-32 данных таблиц";
    const std::size_t at = text.out.find(label);
    if (at == std::string::npos) return {};
    const std::size_t from = text.out.find_first_not_of(" \n", at + label.size());
    return from == std::string::npos ? std::string() : text.out.substr(from, 8);
}

// For a unit of either family: the record's CRC is the write's, and a compare's unit CRC and
// project CRC are that same figure, for the file written and for its backup written back; a
// project that only coding 1 holds still has its record's CRC on the compare line.
TEST(Backup, OneCrcForTheRecordTheWriteAndTheCompare) {
    Fixture f;
    // A bend no second difference of coding 0 holds.
    const fs::path bent = f.dir / "bent.fs";
    kit::test::WriteFile(bent, "# bent\r\n| 0 10 1000 1010 1020\r\n");
    const std::string sampleCrc = recordCrc(kSample, f.dir / "sample.pdf", f.env);
    const std::string oldCrc = recordCrc(f.old, f.dir / "old.pdf", f.env);
    const std::string bentCrc = recordCrc(bent, f.dir / "bent.pdf", f.env);
    ASSERT_EQ(sampleCrc.size(), 8u);
    ASSERT_EQ(oldCrc.size(), 8u);
    ASSERT_EQ(bentCrc.size(), 8u);
    for (const char* row : {"30", "22"}) {
        SCOPED_TRACE(row);
        fs::remove(f.journal);
        fs::remove_all(f.dir / "backups");
        UnitProcess unit({"--row", row, "--load", f.old.string()});
        ASSERT_FALSE(unit.Path().empty());
        ProcessResult r = cli({"write", kSample, "--port", unit.Path()}, f.env);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        auto lines = journalLines(f.journal);
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0][10], oldCrc);  // the backup read what the old file's write sent
        EXPECT_EQ(lines[2][10], sampleCrc);
        r = cli({"compare", kSample, "--port", unit.Path()}, f.env);
        EXPECT_EQ(r.exitCode, 0) << r.out;
        lines = journalLines(f.journal);
        EXPECT_EQ(lines.back()[16], "same");
        EXPECT_EQ(lines.back()[10], sampleCrc);
        EXPECT_EQ(lines.back()[15], sampleCrc);

        const std::vector<fs::path> backups = backupsIn(f.dir / "backups");
        ASSERT_EQ(backups.size(), 1u);
        EXPECT_EQ(recordCrc(backups[0], f.dir / "backup.pdf", f.env), oldCrc);
        r = cli({"write", "--no-backup", backups[0].string(), "--port", unit.Path()}, f.env);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(journalLines(f.journal).back()[10], oldCrc);
        r = cli({"compare", f.old.string(), "--port", unit.Path()}, f.env);
        EXPECT_EQ(r.exitCode, 0) << r.out;
        lines = journalLines(f.journal);
        EXPECT_EQ(lines.back()[10], oldCrc);
        EXPECT_EQ(lines.back()[15], oldCrc);

        r = cli({"compare", bent.string(), "--port", unit.Path()}, f.env);
        EXPECT_EQ(r.exitCode, 1) << r.out;
        lines = journalLines(f.journal);
        EXPECT_EQ(lines.back()[16].substr(0, 9), "differs: ");
        EXPECT_EQ(lines.back()[15], bentCrc);
    }
}

// A backup that cannot be taken stops the write before it starts and tells how to skip it.
TEST(Backup, WriteDoesNotStartWithoutIt) {
    Fixture f;
    // The backups folder is a regular file: even root cannot make it.
    kit::test::WriteFile(f.dir / "backups", "");
    UnitProcess unit(
        {"--row", "30", "--load", f.old.string(), "--image", (f.dir / "unit.img").string()});
    ProcessResult r = cli({"write", kSample, "--port", unit.Path()}, f.env);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Резервная копия таблиц Ортаны не снята, запись не начата."),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("--no-backup"), std::string::npos) << r.err;
    // Nothing was written: the unit holds its old tables, and the journal has no write.
    EXPECT_EQ(cli({"compare", f.old.string(), "--port", unit.Path()}, f.env).exitCode, 0);
    for (const auto& line : journalLines(f.journal)) EXPECT_NE(line[5], "write");
    r = cli({"write", kSample, "--no-backup", "--port", unit.Path()}, f.env);
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

// The directory command fails after the table data went in (the backup's read of the directory
// goes through, the write's fails): the unit's tables may be damaged, and the message and the
// journal name the backup that restores them.
TEST(Backup, FailedHalfWayNamesTheBackup) {
    Fixture f;
    const std::string image = (f.dir / "unit.img").string();
    std::string backup;
    {
        UnitProcess unit(
            {"--row", "30", "--load", f.old.string(), "--image", image, "--status", "0x04:6:2"});
        const ProcessResult r = cli({"write", kSample, "--port", unit.Path()}, f.env);
        EXPECT_EQ(r.exitCode, 1);
        const std::vector<fs::path> backups = backupsIn(f.dir / "backups");
        ASSERT_EQ(backups.size(), 1u);
        backup = backups[0].string();
        EXPECT_NE(r.err.find("Таблицы Ортаны могут быть повреждены. Прежние таблицы сохранены в "
                             "файле " +
                             backup),
                  std::string::npos)
            << r.err;
        EXPECT_NE(r.err.find("zemtab-cli: вернуть Ортане прежние таблицы: zemtab-cli write "
                             "--no-backup " +
                             backup + "\n"),
                  std::string::npos)
            << r.err;
        const auto end = journalLines(f.journal).back();
        EXPECT_EQ(end[11], "end");
        EXPECT_EQ(end[14], backup);
        EXPECT_EQ(end[16], "the unit's tables may be damaged");
    }
    // A write that fails before it touches the unit's memory damages nothing.
    {
        UnitProcess unit({"--row", "28", "--memory", "2600"});
        const ProcessResult r = cli({"write", kSample, "--port", unit.Path()}, f.env);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err.find("повреждены"), std::string::npos) << r.err;
        EXPECT_EQ(journalLines(f.journal).back()[16], "-");
    }
    // The damaged unit's tables are a mix not worth keeping: the way back as told.
    UnitProcess unit({"--row", "30", "--image", image});
    ASSERT_EQ(cli({"write", "--no-backup", backup, "--port", unit.Path()}, f.env).exitCode, 0);
    EXPECT_EQ(cli({"compare", f.old.string(), "--port", unit.Path()}, f.env).exitCode, 0);
}

// zemtab-cli writing to a unit paced at 1200 baud, caught once its table block is under way: the
// traffic line of the state query before it has come out.
class CaughtWrite {
public:
    CaughtWrite(const std::string& port, const Env& env) {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0) return;
        pid_ = kit::test::SpawnProgram(
            kCli, {"write", kSample, "--port", port, "--trace", "--timeout", "60000"}, -1, -1,
            pipeEnds[1], env, {pipeEnds[0]});
        close(pipeEnds[1]);
        err_ = pipeEnds[0];
    }
    ~CaughtWrite() {
        if (pid_ > 0 && !waited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (err_ >= 0) close(err_);
    }
    CaughtWrite(const CaughtWrite&) = delete;
    CaughtWrite& operator=(const CaughtWrite&) = delete;

    // Waits for the state query's traffic line after the backup (at most 30 s).
    bool WaitForTheTableBlock() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            const std::size_t kept = err.find("Резервная копия таблиц Ортаны: ");
            if (kept != std::string::npos && err.find("\n#", kept) != std::string::npos &&
                err.find(">14", kept) != std::string::npos &&
                err.find('\n', err.find(">14", kept)) != std::string::npos)
                return true;
            pollfd p{err_, POLLIN, 0};
            if (poll(&p, 1, 1000) <= 0) continue;
            char buf[4096];
            const ssize_t n = read(err_, buf, sizeof buf);
            if (n <= 0) return false;
            err.append(buf, static_cast<std::size_t>(n));
        }
        return false;
    }
    // Sends the signal and waits for the end: the exit code, -1 for an end by a signal.
    int End(int signal) {
        kill(pid_, signal);
        for (;;) {
            char buf[4096];
            const ssize_t n = read(err_, buf, sizeof buf);
            if (n <= 0) break;
            err.append(buf, static_cast<std::size_t>(n));
        }
        int status = 0;
        waitpid(pid_, &status, 0);
        waited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string err;

private:
    int pid_ = -1;
    int err_ = -1;
    bool waited_ = false;
};

// A write killed half-way: the journal still shows it, as interrupted, with the file it was
// writing and its backup; one stopped by SIGTERM or SIGINT ends as the window's stop does, says
// the tables may be damaged and names the backup.
TEST(Backup, WriteCutOffHalfWayIsInTheJournal) {
    for (const int signal : {SIGKILL, SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        Fixture f;
        UnitProcess unit({"--row", "30", "--load", f.old.string(), "--pace", "--baud", "1200"});
        CaughtWrite write(unit.Path(), f.env);
        ASSERT_TRUE(write.WaitForTheTableBlock()) << write.err;
        const auto started = std::chrono::steady_clock::now();
        const int exit = write.End(signal);
        const std::vector<fs::path> backups = backupsIn(f.dir / "backups");
        ASSERT_EQ(backups.size(), 1u);
        const std::string backup = backups[0].string();
        const auto lines = journalLines(f.journal);
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[1][5] + ' ' + lines[1][11], "write start");
        EXPECT_EQ(lines[1][13], kSample);
        EXPECT_EQ(lines[1][14], backup);
        const ProcessResult shown = cli({"journal", "--last", "2"}, f.env);
        if (signal == SIGKILL) {
            EXPECT_EQ(exit, -1);
            ASSERT_EQ(lines.size(), 2u);
            // The start line without its end: shown as interrupted, what it wrote and the backup.
            const std::vector<std::string> last = split(split(shown.out, '\n')[1], '\t');
            ASSERT_EQ(last.size(), 17u) << shown.out;
            EXPECT_EQ(last[5] + ' ' + last[11], "write interrupted");
            EXPECT_EQ(last[13], kSample);
            EXPECT_EQ(last[14], backup);
            EXPECT_EQ(last[16], "never ended: the unit's tables may be damaged");
            continue;
        }
        // Stopped within the block, not after it (the block takes over 10 s at 1200 baud).
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(8));
        EXPECT_EQ(exit, 1);
        EXPECT_NE(write.err.find("Остановлено оператором"), std::string::npos) << write.err;
        EXPECT_NE(write.err.find("Таблицы Ортаны могут быть повреждены. Прежние таблицы "
                                 "сохранены в файле " +
                                 backup),
                  std::string::npos)
            << write.err;
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[2][5] + ' ' + lines[2][11], "write end");
        EXPECT_EQ(lines[2][12], lines[1][12]);
        EXPECT_EQ(lines[2][7], "Остановлено оператором");
        EXPECT_EQ(lines[2][16], "stopped by the operator; the unit's tables may be damaged");
        EXPECT_EQ(shown.out.find("interrupted"), std::string::npos) << shown.out;
    }
}

}  // namespace
