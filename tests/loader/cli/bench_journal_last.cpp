// zemtab-cli journal --last 5 on journals of the shapes that cost most: ordinary lines, a tail of
// one 200 MB line, 1 GB without a line end (NULs), 1 GB of short lines. Prints each run's wall
// time and the program's peak memory against the goal: under 0.1 s and 20 MB whatever the file.
// The big journals are sparse files, so the bench costs little disk.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/Process.h"
#include "tests/support/TempDir.h"

namespace {

const char* const kLine =
    "2027-01-03T03:00:00+00:00\tzemtab-cli\tCOM1\t/dev/ttyS0\t570 \twrite\t0\tГотов\t4\t"
    "597,277,221,593\t0b7927cd\tend\t1.2.3\t/home/op/tank.fs\t-\t-\t-\n";

struct Run {
    double seconds = 0;
    long peakKb = 0;
    int exit = -1;
    std::size_t outBytes = 0;
};

Run journalLast(const std::string& journal) {
    const std::string cli = kit::test::BinaryPath("loader/cli/zemtab-cli").string();
    int out[2];
    if (pipe(out) != 0) return {};
    const auto start = std::chrono::steady_clock::now();
    const int pid = kit::test::SpawnProgram(cli, {"journal", "--last", "5"}, -1, out[1], -1,
                                            {{"ZEMTAB_JOURNAL", journal}}, {out[0]});
    close(out[1]);
    Run r;
    char buf[65536];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;)
        r.outBytes += static_cast<std::size_t>(n);
    close(out[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.peakKb = usage.ru_maxrss;
    r.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// A journal of lines ordinary lines, then a hole of size bytes (NULs when read), then the tail;
// written a piece at a time, so that the bench's own memory stays small (the program it starts
// begins as its copy).
void make(const std::string& path, int lines, long long hole, const std::string& tail) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return;
    std::string block;
    for (int i = 0; i < 1000; ++i) block += kLine;
    for (int i = 0; i < lines / 1000; ++i)
        if (write(fd, block.data(), block.size()) < 0) perror("write");
    const off_t end = lseek(fd, 0, SEEK_END) + hole;
    if (ftruncate(fd, end) != 0 || lseek(fd, 0, SEEK_END) < 0) perror("ftruncate");
    if (write(fd, tail.data(), tail.size()) < 0) perror("write");
    close(fd);
}

}  // namespace

int main() {
    kit::test::TempDir dir;
    const std::string five = std::string(kLine) + kLine + kLine + kLine + kLine;
    struct Shape {
        const char* what;
        int lines;
        long long hole;
        std::string tail;
    } const shapes[] = {
        {"10000 ordinary lines", 10000, 0, ""},
        {"a tail of one 200 MB line", 10000, 200LL << 20, "\n"},
        {"1 GB of NULs, no line end", 0, 1LL << 30, ""},
        {"1 GB of NULs, then 5 lines", 0, 1LL << 30, "\n" + five},
        {"1e6 ordinary lines", 1000000, 0, ""},
    };
    bool met = true;
    std::printf("zemtab-cli journal --last 5 (goal: under 0.1 s and 20 MB)\n");
    for (const Shape& s : shapes) {
        const std::string path = (dir / "journal.tsv").string();
        make(path, s.lines, s.hole, s.tail);
        journalLast(path);  // the file in the page cache, as a journal read again is
        const Run r = journalLast(path);
        const bool ok = r.exit == 0 && r.seconds < 0.1 && r.peakKb < 20 * 1024;
        met = met && ok;
        std::printf("%-30s %7.3f s %7.1f MB  %zu bytes shown  %s\n", s.what, r.seconds,
                    static_cast<double>(r.peakKb) / 1024.0, r.outBytes, ok ? "ok" : "MISSED");
    }
    return met ? 0 : 1;
}
