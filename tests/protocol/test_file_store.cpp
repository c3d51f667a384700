// The safe file writer and the capped reader, on real files in a temporary folder.
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "protocol/FileStore.h"
#include "tests/support/Process.h"
#include "tests/support/TempDir.h"
#include "tests/support/Unprivileged.h"

namespace {

using kit::test::ReadFile;
using kit::test::TempDir;
using kit::test::WriteFile;
namespace fs = std::filesystem;

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
    return names;
}

mode_t modeOf(const fs::path& p) {
    struct stat st {};
    return stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Sets the umask for one test and puts the old one back.
class Umask {
public:
    explicit Umask(mode_t mask) : old_(umask(mask)) {}
    ~Umask() { umask(old_); }
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t old_;
};

TEST(ReplaceFile, NewFileTakesTheUmask) {
    TempDir dir;
    Umask mask(027);
    const fs::path p = dir / "new.fs";
    ASSERT_TRUE(sork::ReplaceFile(p, "abc"));
    EXPECT_EQ(ReadFile(p), "abc");
    EXPECT_EQ(modeOf(p), 0640u);
    EXPECT_EQ(namesIn(dir.Path()), std::vector<std::string>{"new.fs"});
}

TEST(ReplaceFile, KeepsThePermissionsOfTheOldFile) {
    TempDir dir;
    Umask mask(022);
    for (const mode_t mode : {0600u, 0640u, 0604u, 0666u}) {
        const fs::path p = dir / "kept";
        WriteFile(p, "old contents, longer than the new");
        ASSERT_EQ(chmod(p.c_str(), mode), 0);
        ASSERT_TRUE(sork::ReplaceFile(p, std::string("new\0bytes", 9)));
        EXPECT_EQ(ReadFile(p), std::string("new\0bytes", 9));
        EXPECT_EQ(modeOf(p), mode) << std::oct << mode;
        fs::remove(p);
    }
    ASSERT_TRUE(sork::ReplaceFile(dir / "empty", ""));
    EXPECT_EQ(ReadFile(dir / "empty"), "");
}

TEST(ReplaceFile, WritesThroughSymbolicLinks) {
    TempDir dir;
    fs::create_directory(dir / "real");
    const fs::path target = dir / "real" / "tank.fs";
    WriteFile(target, "old");
    ASSERT_EQ(chmod(target.c_str(), 0604), 0);
    // A relative link to a relative link, from another folder.
    fs::create_directory(dir / "links");
    fs::create_symlink("../real/tank.fs", dir / "links" / "first");
    fs::create_symlink("first", dir / "links" / "second");
    ASSERT_TRUE(sork::ReplaceFile(dir / "links" / "second", "new"));
    EXPECT_TRUE(fs::is_symlink(dir / "links" / "second"));
    EXPECT_TRUE(fs::is_symlink(dir / "links" / "first"));
    EXPECT_EQ(ReadFile(target), "new");
    EXPECT_EQ(modeOf(target), 0604u);
    EXPECT_EQ(namesIn(dir / "real"), std::vector<std::string>{"tank.fs"});

    // A link whose target does not exist yet creates the target.
    fs::create_symlink(dir / "real" / "later.fs", dir / "dangling");
    ASSERT_TRUE(sork::ReplaceFile(dir / "dangling", "made"));
    EXPECT_TRUE(fs::is_symlink(dir / "dangling"));
    EXPECT_EQ(ReadFile(dir / "real" / "later.fs"), "made");

    // A loop of links is refused.
    fs::create_symlink("loop2", dir / "loop1");
    fs::create_symlink("loop1", dir / "loop2");
    EXPECT_FALSE(sork::ReplaceFile(dir / "loop1", "x"));
    EXPECT_EQ(errno, ELOOP);
}

TEST(ReplaceFile, RefusesWhatIsNotARegularFile) {
    TempDir dir;
    fs::create_directory(dir / "folder");
    WriteFile(dir / "folder" / "inside", "kept");
    const fs::path fifo = dir / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        fs::path path;
        int error;
    } const cases[] = {
        {dir / "folder", EISDIR},           {fifo, EINVAL}, {"/dev/null", EINVAL},
        {dir / "missing" / "x.fs", ENOENT}, {"", ENOENT},
    };
    for (const Case& c : cases) {
        errno = 0;
        EXPECT_FALSE(sork::ReplaceFile(c.path, "data")) << c.path;
        EXPECT_EQ(errno, c.error) << c.path;
    }
    EXPECT_EQ(ReadFile(dir / "folder" / "inside"), "kept");
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(namesIn(dir.Path()).size(), 2u);
}

// A write that fails half-way (here: a file size limit, as a full disk would) leaves the old file
// as it was and no temporary file behind. Run in a child, since the limit is the process's.
TEST(ReplaceFile, FailedWriteLeavesTheOldFile) {
    TempDir dir;
    const fs::path p = dir / "tank.fs";
    const std::string old(5000, 'o');
    WriteFile(p, old);
    const std::string failed = kit::test::FailedStepInChild([&]() -> std::string {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1000, 1000};
        setrlimit(RLIMIT_FSIZE, &limit);
        if (sork::ReplaceFile(p, std::string(3000, 'n'))) return "reported as written";
        if (errno != EFBIG) return "another errno";
        return "";
    });
    EXPECT_EQ(failed, "");
    EXPECT_EQ(ReadFile(p), old);
    EXPECT_EQ(namesIn(dir.Path()), std::vector<std::string>{"tank.fs"});
}

// The user may not write the file: read-only for its owner, or another user's. The check runs as
// a user without root's rights, since root writes whatever the mode says.
TEST(ReplaceFile, RefusesAFileTheUserMayNotWrite) {
    TempDir dir;
    kit::test::GiveToUnprivileged(dir.Path());
    struct Case {
        const char* name;
        mode_t mode;
        bool ownedByUser;
        bool writes;
    } const cases[] = {
        {"readonly.fs", 0444, true, false},
        {"others.fs", 0644, false, false},
        {"own.fs", 0644, true, true},
    };
    for (const Case& c : cases) {
        WriteFile(dir / c.name, "old");
        ASSERT_EQ(chmod((dir / c.name).c_str(), c.mode), 0);
        if (c.ownedByUser) kit::test::GiveToUnprivileged(dir / c.name);
    }
    const std::string failed = kit::test::FailedStepAsUnprivileged([&]() -> std::string {
        for (const Case& c : cases) {
            errno = 0;
            const bool written = sork::ReplaceFile(dir / c.name, "new");
            if (written != c.writes)
                return std::string(c.name) + (written ? ": written" : ": refused");
            if (!c.writes && errno != EACCES) return std::string(c.name) + ": another errno";
        }
        return "";
    });
    EXPECT_EQ(failed, "");
    EXPECT_EQ(ReadFile(dir / "readonly.fs"), "old");
    EXPECT_EQ(modeOf(dir / "readonly.fs"), 0444u);
    EXPECT_EQ(ReadFile(dir / "others.fs"), "old");
    EXPECT_EQ(ReadFile(dir / "own.fs"), "new");
    EXPECT_EQ(namesIn(dir.Path()).size(), 3u) << "a temporary file was left";
}

// A read-only file system, mounted in a mount namespace of a child of its own. Even root may not
// write there, so the child need not give root up.
TEST(ReplaceFile, RefusesAReadOnlyFileSystem) {
    TempDir dir;
    const fs::path mountPoint = dir / "ro";
    fs::create_directory(mountPoint);
    constexpr const char* kNoNamespace = "no mount namespace";
    const std::string failed = kit::test::FailedStepInChild([&]() -> std::string {
        const int flags = geteuid() == 0 ? CLONE_NEWNS : CLONE_NEWUSER | CLONE_NEWNS;
        if (unshare(flags) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=64k") != 0)
            return kNoNamespace;
        WriteFile(mountPoint / "tank.fs", "old");
        if (mount(nullptr, mountPoint.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            return kNoNamespace;
        errno = 0;
        if (sork::ReplaceFile(mountPoint / "tank.fs", "new")) return "written";
        if (errno != EROFS) return "another errno";
        if (ReadFile(mountPoint / "tank.fs") != "old") return "old file changed";
        if (sork::ReplaceFile(mountPoint / "other.fs", "new") || errno != EROFS)
            return "new file made";
        return "";
    });
    if (failed == kNoNamespace)
        GTEST_SKIP() << "no mount namespace for a read-only file system here";
    EXPECT_EQ(failed, "");
}

// A file with more than one name: every name still shows one file, with the new contents, its
// owner, group and mode, whether the contents grow or shrink; a symbolic link to one of the names
// is followed as ever.
TEST(ReplaceFile, WritesAHardLinkedFileInPlace) {
    TempDir dir;
    const fs::path first = dir / "tank.fs";
    const fs::path second = dir / "copy.fs";
    WriteFile(first, "old contents");
    ASSERT_EQ(chmod(first.c_str(), 0640), 0);
    if (geteuid() == 0) {
        ASSERT_EQ(chown(first.c_str(), 65534, 65534), 0);
    }
    fs::create_hard_link(first, second);
    fs::create_symlink("copy.fs", dir / "link.fs");
    struct stat before {};
    ASSERT_EQ(stat(first.c_str(), &before), 0);

    const std::string longer(70000, 'n');
    for (const std::string& contents : {longer, std::string("short"), std::string()}) {
        for (const fs::path& through : {first, dir / "link.fs"}) {
            ASSERT_TRUE(sork::ReplaceFile(through, contents)) << through;
            struct stat after {};
            ASSERT_EQ(stat(first.c_str(), &after), 0);
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(after.st_nlink, 2u);
            EXPECT_EQ(after.st_uid, before.st_uid);
            EXPECT_EQ(after.st_gid, before.st_gid);
            EXPECT_EQ(after.st_mode, before.st_mode);
            EXPECT_EQ(ReadFile(first), contents);
            EXPECT_EQ(ReadFile(second), contents);
        }
    }
    EXPECT_EQ(namesIn(dir.Path()).size(), 3u) << "a temporary file was left";
}

// The copy that is written first fails (a file size limit, as a full disk would): the shared file
// is not touched at all.
TEST(ReplaceFile, FailedCopyLeavesAHardLinkedFileUntouched) {
    TempDir dir;
    const fs::path p = dir / "tank.fs";
    const std::string old(5000, 'o');
    WriteFile(p, old);
    fs::create_hard_link(p, dir / "other.fs");
    const std::string failed = kit::test::FailedStepInChild([&]() -> std::string {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1000, 1000};
        setrlimit(RLIMIT_FSIZE, &limit);
        return sork::ReplaceFile(p, std::string(3000, 'n')) ? "reported as written" : "";
    });
    EXPECT_EQ(failed, "");
    EXPECT_EQ(ReadFile(p), old);
    EXPECT_EQ(ReadFile(dir / "other.fs"), old);
    EXPECT_EQ(fs::hard_link_count(p), 2u);
    EXPECT_EQ(namesIn(dir.Path()).size(), 2u);
}

TEST(ReadRegularFile, ReadsRegularFilesUpToTheCap) {
    TempDir dir;
    WriteFile(dir / "ten", "0123456789");
    fs::create_symlink("ten", dir / "link");
    EXPECT_EQ(sork::ReadRegularFile(dir / "ten"), "0123456789");
    EXPECT_EQ(sork::ReadRegularFile(dir / "link", 10), "0123456789");
    errno = 0;
    EXPECT_FALSE(sork::ReadRegularFile(dir / "ten", 9));
    EXPECT_EQ(errno, EFBIG);
    WriteFile(dir / "empty", "");
    EXPECT_EQ(sork::ReadRegularFile(dir / "empty", 0), "");
}

// None of these is read: a FIFO without a writer would wait for ever, /dev/zero never ends.
TEST(ReadRegularFile, RefusesOtherFilesWithoutWaiting) {
    TempDir dir;
    const fs::path fifo = dir / "fifo.fs";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directory(dir / "folder.fs");
    fs::create_symlink("/dev/zero", dir / "zero.fs");
    struct Case {
        fs::path path;
        int error;
    } const cases[] = {
        {fifo, EINVAL},
        {dir / "folder.fs", EISDIR},
        {dir / "zero.fs", EINVAL},
        {dir / "missing.fs", ENOENT},
    };
    for (const Case& c : cases) {
        errno = 0;
        EXPECT_FALSE(sork::ReadRegularFile(c.path)) << c.path;
        EXPECT_EQ(errno, c.error) << c.path;
    }
}

}  // namespace
