// The backups folder: writes started in the same second, to units of one version, each keep their
// own backup file.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "loader/data/Grouptab.h"
#include "loader/device/Backup.h"
#include "tests/support/Process.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

zemtab::GROUPTAB oneTable(int mark) {
    zemtab::GROUPTAB g;
    zemtab::PARTAB t(5);
    for (int i = 0; i < 5; ++i) t.SetValue(i, mark * 100 + i * 10);
    g.Append(t);
    g.SetChannel(0, 1);
    return g;
}

TEST(BackupNames, SavesStartedTogetherNeverReplaceOneAnother) {
    kit::test::TempDir dir;
    const std::string journal = (dir / "journal.tsv").string();
    constexpr int kWriters = 6;
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    std::vector<pid_t> writers;
    for (int i = 0; i < kWriters; ++i) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(gate[1]);
            char byte = 0;
            // All of them go once the gate opens (its write end closes).
            while (read(gate[0], &byte, 1) > 0) {
            }
            setenv("ZEMTAB_JOURNAL", journal.c_str(), 1);
            std::string path;
            std::string error;
            _exit(zemtab::SaveBackup(oneTable(i + 1), "570 ", path, error) ? 0 : 1);
        }
        writers.push_back(pid);
    }
    close(gate[0]);
    close(gate[1]);
    for (const pid_t pid : writers) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // One file per save, each with its own table.
    std::set<std::string> contents;
    for (const auto& entry : fs::directory_iterator(dir / "backups")) {
        EXPECT_EQ(entry.path().extension(), ".fs") << entry.path();
        contents.insert(kit::test::ReadFile(entry.path()));
    }
    EXPECT_EQ(contents.size(), static_cast<std::size_t>(kWriters));
}

}  // namespace
