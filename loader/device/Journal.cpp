#include "loader/device/Journal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <time.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "loader/data/Compare.h"
#include "loader/data/Grouptab.h"
#include "loader/data/Text1251.h"
#include "loader/device/Device.h"
#include "loader/device/Slink.h"
#include "loader/device/TableCrc.h"
#include "protocol/SystemReason.h"

namespace zemtab {

namespace {

// How long an append waits for another writer's lock: 200 tries 10 ms apart.
constexpr int kLockTries = 200;
constexpr useconds_t kLockWaitUs = 10000;

// An unset variable and an empty one give the same empty string, so callers treat them alike.
std::string envText(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr ? std::string(v) : std::string();
}

// 2026-12-20T14:03:11+03:00: strftime's %z gives +0300, ISO 8601's extended form wants the colon.
std::string isoLocalTime(std::time_t when) {
    std::tm local{};
    if (localtime_r(&when, &local) == nullptr) return "-";
    char text[40];
    const std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local);
    std::string s(text, n);
    if (s.size() >= 5) s.insert(s.size() - 2, ":");
    return s;
}

// A dash stands for empty text, which keeps the columns in place. It also makes the tab test work,
// since a line with an empty first field is no longer empty when the second one arrives.
void field(std::string& line, const std::string& text) {
    if (!line.empty()) line += '\t';
    line += text.empty() ? std::string("-") : PrintableText(text);
}

bool refuse(const std::string& path, const std::string& reason, std::string& warning) {
    warning = "журнал " + PrintableText(path) + " не записан: " + reason;
    return false;
}

// Closes the descriptor whatever way the append ends.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// Writes all of text at the journal's end; the errno value of the failure, 0 when all went in.
int writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t put = ::write(fd, text.data() + done, text.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) return errno;
        if (put == 0) return ENOSPC;
        done += static_cast<std::size_t>(put);
    }
    return 0;
}

}  // namespace

std::string JournalPath() {
    std::string named = envText(kJournalVariable);
    if (!named.empty()) return named;
    std::filesystem::path base(envText("XDG_DATA_HOME"));
    // A relative XDG_DATA_HOME is ignored like an unset one, and the folder under HOME is used. An
    // empty result tells the caller that there is no place for a journal.
    if (!base.is_absolute()) {
        const std::string home = envText("HOME");
        if (home.empty()) return {};
        base = std::filesystem::path(home) / ".local" / "share";
    }
    return (base / "zemtab" / "journal.tsv").string();
}

const char* JournalOperation(std::uint8_t operation, bool compare) {
    if (compare) return "compare";
    switch (operation) {
        case kOpWrite: return "write";
        case kOpRead: return "read";
        case kOpClear: return "clear";
        default: return "?";
    }
}

namespace {

// What every line of an operation names: who, what, on which port, and the points per table.
JournalEntry OperationEntry(const std::string& program, const std::string& operation,
                            const std::string& port, const GROUPTAB* tables) {
    JournalEntry e;
    e.program = program;
    e.operation = operation;
    e.port = port;
    if (tables != nullptr) {
        for (int i = 0; i < tables->Count(); ++i) e.points.push_back(tables->Table(i).Points());
    }
    return e;
}

}  // namespace

JournalEntry UnitJournalEntry(const std::string& program, const std::string& operation,
                              const std::string& port, const std::string& device, const SLINK& op,
                              const GROUPTAB* tables) {
    JournalEntry e = OperationEntry(program, operation, port, tables);
    e.device = device;
    e.version = op.VersionText();
    e.resultCode = op.ResultCode();
    e.resultText = op.ResultText();
    e.crc = op.TableDataCrc();
    if (op.StoppedByOperator()) {
        e.resultText = kStoppedText;
        e.outcome = kOutcomeStopped;
    }
    if (op.MayHaveDamaged())
        e.outcome += std::string(e.outcome.empty() ? "" : "; ") + kOutcomeDamaged;
    return e;
}

JournalEntry StartJournalEntry(const std::string& program, const std::string& operation,
                               const std::string& port, const std::string& version,
                               const GROUPTAB* tables) {
    JournalEntry e = OperationEntry(program, operation, port, tables);
    e.version = version;
    e.stage = kStageStart;
    return e;
}

std::string NewOperationId() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return std::to_string(::getpid()) + '.' + std::to_string(now.tv_sec) + '.' +
           std::to_string(now.tv_nsec / 1000);
}

void SetCompareOutcome(JournalEntry& entry, const GROUPTAB& unit, const GROUPTAB& project) {
    entry.projectCrc = WrittenTableCrc(project).crc;
    const std::vector<std::string> lines = CompareLines(unit, project);
    if (lines.empty()) {
        entry.outcome = kOutcomeSame;
        return;
    }
    entry.outcome = std::string(kOutcomeDiffers) + ": ";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string where = lines[i];
        if (const std::size_t tab = where.find('\t'); tab != std::string::npos)
            where.replace(tab, 1, ": ");
        entry.outcome += (i > 0 ? "; " : "") + where;
    }
}

std::string JournalLine(const JournalEntry& entry, std::time_t when) {
    std::string line;
    field(line, isoLocalTime(when));
    field(line, entry.program);
    field(line, entry.port);
    field(line, entry.device);
    field(line, entry.version);
    field(line, entry.operation);
    field(line, entry.resultCode ? std::to_string(*entry.resultCode) : std::string());
    field(line, entry.resultText);
    field(line, std::to_string(entry.points.size()));
    std::string points;
    for (std::size_t i = 0; i < entry.points.size(); ++i) {
        if (i > 0) points += ',';
        points += std::to_string(entry.points[i]);
    }
    field(line, points);
    field(line, entry.crc ? CrcText(*entry.crc) : std::string());
    field(line, entry.stage);
    field(line, entry.id);
    field(line, entry.file);
    field(line, entry.backup);
    field(line, entry.projectCrc ? CrcText(*entry.projectCrc) : std::string());
    field(line, entry.outcome);
    line += '\n';
    return line;
}

bool AppendJournal(const JournalEntry& entry, std::string& warning) {
    const std::string path = JournalPath();
    if (path.empty())
        return refuse("(нет)", std::string("не заданы ни ") + kJournalVariable + ", ни HOME",
                      warning);
    return AppendJournalAt(path, entry, warning);
}

bool AppendJournalAt(const std::string& path, const JournalEntry& entry, std::string& warning) {
    std::string line = JournalLine(entry, std::time(nullptr));
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code ec;
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
        std::filesystem::create_directories(folder, ec);
        if (ec) return refuse(path, sork::SystemReason(ec.value()), warning);
    }
    // Without waiting (a FIFO nobody reads fails at once instead of holding the operation) and
    // without following a symbolic link: the journal is a file of its own, never one a link
    // points to (as root, /etc/passwd).
    const Descriptor fd{
        ::open(path.c_str(),
               O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY, 0666)};
    if (fd.fd < 0) {
        if (errno == ELOOP) return refuse(path, "символическая ссылка — не журнал", warning);
        return refuse(path, sork::SystemReason(errno), warning);
    }
    struct stat st {};
    if (::fstat(fd.fd, &st) != 0) return refuse(path, sork::SystemReason(errno), warning);
    if (!S_ISREG(st.st_mode)) return refuse(path, "не обычный файл", warning);
    // One writer at a time, so that the end found here is the end written at and the header
    // goes into a new journal once.
    // Another writer holds the lock for one line; a lock held longer never holds the operation.
    for (int tries = 0; ::flock(fd.fd, LOCK_EX | LOCK_NB) != 0; ++tries) {
        if (errno != EWOULDBLOCK && errno != EINTR)
            return refuse(path, sork::SystemReason(errno), warning);
        if (tries == kLockTries) return refuse(path, sork::SystemReason(EWOULDBLOCK), warning);
        ::usleep(kLockWaitUs);
    }
    if (::fstat(fd.fd, &st) != 0) return refuse(path, sork::SystemReason(errno), warning);
    if (st.st_size == 0) {
        line.insert(0, kJournalHeader);
    } else {
        // A last line left without its line end (a crash while it was written) keeps its
        // bytes; the new line starts on a line of its own.
        char last = '\n';
        if (::pread(fd.fd, &last, 1, st.st_size - 1) == 1 && last != '\n') line.insert(0, "\n");
    }
    int error = writeAll(fd.fd, line);
    if (error != 0) {
        // What went in is taken back: a line is whole or absent.
        if (::ftruncate(fd.fd, st.st_size) != 0)
            return refuse(path,
                          sork::SystemReason(error) +
                              "; строка осталась обрезанной: " + sork::SystemReason(errno),
                          warning);
        return refuse(path, sork::SystemReason(error), warning);
    }
    if (::fsync(fd.fd) != 0) return refuse(path, sork::SystemReason(errno), warning);
    return true;
}

}  // namespace zemtab
