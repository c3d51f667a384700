// The journal as a file: its header, whole lines only (a full disk, a line left torn), and no way
// through a symbolic link or into anything but a regular file, for root as for any user.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "loader/device/Journal.h"
#include "tests/support/Process.h"
#include "tests/support/TempDir.h"
#include "tests/support/Unprivileged.h"

namespace {

namespace fs = std::filesystem;
using kit::test::ReadFile;
using kit::test::TempDir;
using kit::test::WriteFile;
using zemtab::AppendJournalAt;
using zemtab::JournalEntry;

JournalEntry entry(const std::string& file) {
    JournalEntry e;
    e.program = "zemtab-cli";
    e.port = "COM2";
    e.device = "/dev/ttyS1";
    e.version = "570 ";
    e.operation = "write";
    e.resultCode = 0;
    e.resultText = "Готов";
    e.points = {597, 277};
    e.crc = 0x0b7927cdU;
    e.id = "1.2.3";
    e.file = file;
    return e;
}

std::size_t countOf(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

TEST(JournalFile, HeaderOnceThenWholeLines) {
    TempDir dir;
    const std::string path = (dir / "journal.tsv").string();
    std::string warning;
    ASSERT_TRUE(AppendJournalAt(path, entry("/a.fs"), warning)) << warning;
    ASSERT_TRUE(AppendJournalAt(path, entry("/b.fs"), warning)) << warning;
    const std::string text = ReadFile(path);
    EXPECT_EQ(text.rfind(zemtab::kJournalHeader, 0), 0u) << text;
    EXPECT_EQ(countOf(text, "time\tprogram"), 1u);
    EXPECT_EQ(countOf(text, "\n"), 3u);
    EXPECT_NE(text.find("\t0b7927cd\tend\t1.2.3\t/a.fs\t-\t-\t-\n"), std::string::npos) << text;

    // A journal written before the header keeps its lines and gets none; a last line left torn
    // (a time and a tab) is not glued to the next one.
    const std::string old = (dir / "old.tsv").string();
    WriteFile(old, "2026-12-20T14:03:11+03:00\tzemtab\n2026-12-20T14:05:00+03:00\t");
    ASSERT_TRUE(AppendJournalAt(old, entry("/c.fs"), warning)) << warning;
    const std::string after = ReadFile(old);
    EXPECT_EQ(after.find("time\tprogram"), std::string::npos);
    EXPECT_EQ(after.rfind("2026-12-20T14:03:11+03:00\tzemtab\n2026-12-20T14:05:00+03:00\t\n", 0),
              0u)
        << after;
    EXPECT_EQ(countOf(after, "\n"), 3u);
}

// The checks of a journal at a symbolic link, a folder or a FIFO, run as the user of the child:
// the step that failed, "" when every one is refused with its warning and the link's target is
// left as it was.
std::string refusesWhatIsNoJournal(const fs::path& dir) {
    const fs::path target = dir / "target";
    const fs::path link = dir / "journal.tsv";
    std::string warning;
    if (AppendJournalAt(link.string(), entry("/x.fs"), warning)) return "written through the link";
    if (warning != "журнал " + link.string() + " не записан: символическая ссылка — не журнал")
        return "another warning: " + warning;
    if (ReadFile(target) != "root:x:0:0\n") return "target changed";
    if (AppendJournalAt(dir.string(), entry("/x.fs"), warning)) return "written into a folder";
    if (AppendJournalAt((dir / "fifo").string(), entry("/x.fs"), warning))
        return "written into a FIFO";
    if (warning.find("не обычный файл") == std::string::npos) return "FIFO's warning: " + warning;
    return "";
}

TEST(JournalFile, NeverThroughALinkNorIntoAnythingButARegularFile) {
    TempDir dir;
    WriteFile(dir / "target", "root:x:0:0\n");
    fs::create_symlink(dir / "target", dir / "journal.tsv");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0666), 0);
    // As this process's user (root in CI), then as one without root's rights.
    EXPECT_EQ(refusesWhatIsNoJournal(dir.Path()), "");
    for (const fs::path& p : {dir.Path(), dir / "target", dir / "fifo"})
        kit::test::GiveToUnprivileged(p);
    if (::geteuid() == 0) {
        ASSERT_EQ(::lchown((dir / "journal.tsv").c_str(), kit::test::kUnprivilegedId,
                           kit::test::kUnprivilegedId),
                  0);
    }
    EXPECT_EQ(
        kit::test::FailedStepAsUnprivileged([&] { return refusesWhatIsNoJournal(dir.Path()); }),
        "");
}

// A full disk: a small tmpfs in a mount namespace of the child's own, filled up but for part of
// the journal's last page, so that the line's write is cut short. The journal keeps its whole
// lines and nothing of the cut one; once there is room the next line follows whole.
TEST(JournalFile, ACutWriteIsTakenBack) {
    TempDir dir;
    const fs::path mountPoint = dir / "small";
    fs::create_directory(mountPoint);
    constexpr const char* kNoNamespace = "no namespace";
    const std::string failed = kit::test::FailedStepInChild([&]() -> std::string {
        const int flags = ::geteuid() == 0 ? CLONE_NEWNS : CLONE_NEWUSER | CLONE_NEWNS;
        if (::unshare(flags) != 0 ||
            ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=64k") != 0)
            return kNoNamespace;
        const std::string journal = (mountPoint / "journal.tsv").string();
        std::string warning;
        if (!AppendJournalAt(journal, entry("/a.fs"), warning)) return "first line: " + warning;
        // Lines up to 40 bytes short of the page's end, then the disk full.
        const std::size_t page = 4096;
        std::string text = ReadFile(journal);
        const std::size_t pad = page - 40 - text.size();
        text += std::string(pad - 1, 'x') + '\n';
        WriteFile(journal, text);
        const int filler = ::open((mountPoint / "filler").c_str(), O_WRONLY | O_CREAT, 0600);
        const std::string block(page, 'f');
        while (::write(filler, block.data(), block.size()) > 0) {
        }
        ::close(filler);
        if (AppendJournalAt(journal, entry("/b.fs"), warning)) return "cut line taken as written";
        if (warning.find("нет места на устройстве") == std::string::npos)
            return "another reason: " + warning;
        if (ReadFile(journal) != text) return "journal changed";
        fs::remove(mountPoint / "filler");
        if (!AppendJournalAt(journal, entry("/c.fs"), warning)) return "next line: " + warning;
        const std::string after = ReadFile(journal);
        if (after.rfind(text, 0) != 0 || after.find("/b.fs") != std::string::npos ||
            after.back() != '\n' || countOf(after.substr(text.size()), "\n") != 1)
            return "next line not whole";
        return "";
    });
    if (failed == kNoNamespace) GTEST_SKIP() << "no mount namespace for a small tmpfs here";
    EXPECT_EQ(failed, "");
}

}  // namespace
