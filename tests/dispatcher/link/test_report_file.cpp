// "sork.rep" on a disk that fills up and in a folder the program may not write: the file holds
// whole records only, the exchange window says when one is missing, and the next exchange is
// written again as soon as it can be.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "dispatcher/link/ReportFile.h"
#include "dispatcher/link/SlaveExchange.h"
#include "tests/dispatcher/widgets/ViewFixture.h"
#include "tests/support/Process.h"
#include "tests/support/Pty.h"
#include "tests/support/TempDir.h"
#include "tests/support/Unprivileged.h"

namespace kordo {
namespace {

namespace fs = std::filesystem;

class NoAnswers final : public TSlaveExchange {
public:
    using TSlaveExchange::TSlaveExchange;
    bool Accept(const sork::CMD_ENTRY&, std::uint8_t&, std::uint8_t&) override { return false; }
    int Answer(const sork::CMD_ENTRY&, std::uint8_t, sork::Bytes&) override { return 0; }
};

class ReportFile : public test::ViewFixture {
protected:
    void SetUp() override {
        test::ViewFixture::SetUp();
        previous_ = fs::current_path();
        window = new NoAnswers(0, pty.SlavePath());
        app->deskTop->insert(window);
        window->report = 1;
    }
    void TearDown() override {
        fs::current_path(previous_);
        if (mounted_) umount2(disk_.c_str(), MNT_DETACH);
        test::ViewFixture::TearDown();
    }
    // A request 0x11 answered with 22 bytes: a record of 73 bytes, which the line's page of a
    // small disk does not divide.
    std::string exchange(int n) {
        window->requestLog.Append(0x11);
        for (int i = 0; i < 22; ++i) window->answerLog.Append(static_cast<std::uint8_t>(n + i));
        std::string record =
            ReportRecord(window->requestLog.HexText(), window->answerLog.HexText());
        window->ShowExchange(0);
        return record;
    }
    std::string countsRow() const {
        const tui::TPoint g = window->makeGlobal({11, 4});
        std::string s = screenText(g.y, g.x, 68);
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }
    // A disk of 16 KiB mounted over a fresh folder, as the current folder; false where mounting
    // is not allowed.
    bool smallDisk(unsigned long flags = 0) {
        disk_ = dir_ / "disk";
        fs::create_directory(disk_);
        if (mount("tmpfs", disk_.c_str(), "tmpfs", flags, "size=16k") != 0) return false;
        mounted_ = true;
        fs::current_path(disk_);
        return true;
    }

    kit::test::TempDir dir_;
    kit::test::PtyPair pty;
    NoAnswers* window = nullptr;

private:
    fs::path previous_;
    fs::path disk_;
    bool mounted_ = false;
};

TEST_F(ReportFile, AFullDiskCutsNoRecordAndTheNextOneIsWrittenWhenThereIsRoom) {
    // Without the right to mount, ARecordCutByAFileSizeLimitIsTakenBackOff stands in for it.
    if (!smallDisk()) GTEST_SKIP() << "mounting a tmpfs was refused: " << std::strerror(errno);
    std::string expected = exchange(0);
    ASSERT_EQ(kit::test::ReadFile(kReportFile), expected);
    // Fill the disk: the report keeps only the rest of its last page.
    {
        std::ofstream filler("filler", std::ios::binary);
        const std::string block(1024, 'f');
        for (int i = 0; i < 64 && filler; ++i) filler << block << std::flush;
    }
    int written = 1;
    bool warned = false;
    for (int n = 1; n < 200 && !warned; ++n) {
        const std::string record = exchange(n);
        const std::string counts = countsRow();
        if (counts == "     1 * 22   Отчёт не записан: нет места на диске") {
            warned = true;
        } else {
            ASSERT_EQ(counts, "     1 * 22") << n;
            expected += record;
            ++written;
        }
    }
    ASSERT_TRUE(warned) << "the disk never filled up";
    EXPECT_GT(written, 2);
    // Only whole records: the one that did not fit was cut back off.
    EXPECT_EQ(kit::test::ReadFile(kReportFile), expected);
    exchange(300);
    EXPECT_EQ(countsRow(), "     1 * 22   Отчёт не записан: нет места на диске");

    // Room again: the next exchange is written whole, on a line of its own, and the warning goes.
    fs::remove("filler");
    expected += exchange(400);
    EXPECT_EQ(countsRow(), "     1 * 22");
    EXPECT_EQ(kit::test::ReadFile(kReportFile), expected);
}

// A write that stops half-way through the record at a file size limit (as the disk's end does)
// is cut back too. Run in a child, since the limit is the process's.
TEST_F(ReportFile, ARecordCutByAFileSizeLimitIsTakenBackOff) {
    fs::current_path(dir_.Path());
    const std::string first = ReportRecord(" 14", " 00 E0");
    ASSERT_TRUE(AppendRecord(kReportFile, first).Written());
    const std::string failed = kit::test::FailedStepInChild([&]() -> std::string {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{first.size() + 10, first.size() + 10};
        setrlimit(RLIMIT_FSIZE, &limit);
        const ReportOutcome outcome =
            AppendRecord(kReportFile, ReportRecord(" 11", " 00 01 02 03"));
        if (outcome.Written()) return "reported as written";
        if (outcome.failure != ReportFailure::NotWhole || outcome.error != EFBIG)
            return "another failure";
        return "";
    });
    EXPECT_EQ(failed, "");
    EXPECT_EQ(kit::test::ReadFile(kReportFile), first);
}

// A folder the program may not write into, seen by a user who is not root (root writes
// anywhere): the switch is on, the record is missing, and the window says so.
TEST_F(ReportFile, AFolderThatCannotBeWrittenIsNamedInTheWindow) {
    const fs::path folder = dir_ / "readonly";
    fs::create_directory(folder);
    fs::permissions(dir_.Path(), fs::perms::owner_all | fs::perms::others_exec);
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    fs::current_path(folder);
    const std::string failed = kit::test::FailedStepAsUnprivileged([&]() -> std::string {
        exchange(0);
        if (access(kReportFile, F_OK) == 0) return "written";
        if (countsRow() != "     1 * 22   Отчёт не записан: нет доступа") return "no warning";
        return "";
    });
    if (geteuid() != 0 && failed == "written")
        GTEST_SKIP() << "this user may write into the folder";
    EXPECT_EQ(failed, "");
}

// A symbolic link named sork.rep is not followed, whoever made it and wherever it points: the
// file it names keeps its bytes, a dangling link creates nothing, and the window says why.
TEST_F(ReportFile, ALinkNamedLikeTheReportIsNotWrittenThrough) {
    const fs::path folder = dir_ / "work";
    fs::create_directory(folder);
    kit::test::GiveToUnprivileged(folder);
    fs::current_path(folder);
    const std::string warning = "     1 * 22   Отчёт не записан: символическая ссылка";
    // What each case leaves: "" when the link's target is as it was and the window names the
    // link, else what went wrong.
    const auto check = [&](const fs::path& target, bool targetExists) -> std::string {
        std::error_code ignored;
        fs::remove(kReportFile, ignored);
        if (targetExists) {
            std::ofstream(target) << "kept\n";
        } else {
            fs::remove(target, ignored);
        }
        fs::create_symlink(target, kReportFile);
        exchange(0);
        if (countsRow() != warning) return "no warning";
        if (!fs::is_symlink(kReportFile)) return "link replaced";
        if (targetExists && kit::test::ReadFile(target) != "kept\n") return "target written";
        if (!targetExists && fs::exists(target)) return "target created";
        return "";
    };
    EXPECT_EQ(check(dir_ / "other.txt", true), "") << "root, a link to a file";
    EXPECT_EQ(check(dir_ / "made-by-link", false), "") << "root, a dangling link";
    // The user's own folder, named from within (the folders above are not the user's).
    const std::string failed = kit::test::FailedStepAsUnprivileged([&]() -> std::string {
        if (const std::string f = check("own.txt", true); !f.empty())
            return "a link to a file: " + f;
        if (const std::string f = check("dangling", false); !f.empty())
            return "a dangling link: " + f;
        return "";
    });
    EXPECT_EQ(failed, "");
}

// Reasons the system gives are worded in Russian in the counts row, each as what it is.
TEST_F(ReportFile, TheCountsRowNamesTheSystemsReasonInRussian) {
    {
        // The current folder removed from under the program.
        const fs::path gone = dir_ / "gone";
        fs::create_directory(gone);
        fs::current_path(gone);
        fs::remove(gone);
        exchange(0);
        EXPECT_EQ(countsRow(), "     1 * 22   Отчёт не записан: нет такого файла или каталога");
    }
    if (!smallDisk(MS_RDONLY)) GTEST_SKIP() << "mounting a tmpfs was refused";
    exchange(0);
    EXPECT_EQ(countsRow(), "     1 * 22   Отчёт не записан: файловая система только для чтения");
}

}  // namespace
}  // namespace kordo
