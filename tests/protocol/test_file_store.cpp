// The safe file writer and the capped reader, on real files in a temporary folder.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "protocol/FileStore.h"
#include "tests/support/TempDir.h"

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
    for (const mode_t mode : {0600u, 0640u, 0444u, 0666u}) {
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
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1000, 1000};
        setrlimit(RLIMIT_FSIZE, &limit);
        const bool ok = sork::ReplaceFile(p, std::string(3000, 'n'));
        _exit(ok ? 10 : (errno == EFBIG ? 0 : 11));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: reported as written, 11: another errno";
    EXPECT_EQ(ReadFile(p), old);
    EXPECT_EQ(namesIn(dir.Path()), std::vector<std::string>{"tank.fs"});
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
