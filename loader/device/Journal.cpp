#include "loader/device/Journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "loader/data/Grouptab.h"
#include "loader/data/Text1251.h"
#include "loader/device/Device.h"
#include "loader/device/Slink.h"
#include "protocol/SystemReason.h"

namespace zemtab {

namespace {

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

void field(std::string& line, const std::string& text) {
    if (!line.empty()) line += '\t';
    line += text.empty() ? std::string("-") : PrintableText(text);
}

bool refuse(const std::string& path, const std::string& reason, std::string& warning) {
    warning = "журнал " + PrintableText(path) + " не записан: " + reason;
    return false;
}

}  // namespace

std::string JournalPath() {
    std::string named = envText(kJournalVariable);
    if (!named.empty()) return named;
    std::filesystem::path base(envText("XDG_DATA_HOME"));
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

JournalEntry UnitJournalEntry(const std::string& program, const std::string& operation,
                              const std::string& port, const std::string& device, const SLINK& op,
                              const GROUPTAB* tables) {
    JournalEntry e;
    e.program = program;
    e.operation = operation;
    e.port = port;
    e.device = device;
    e.version = op.VersionText();
    e.resultCode = op.ResultCode();
    e.resultText = op.ResultText();
    if (tables != nullptr) {
        for (int i = 0; i < tables->Count(); ++i) e.points.push_back(tables->Table(i).Points());
    }
    e.crc = op.TableDataCrc();
    return e;
}

std::string JournalLine(const JournalEntry& entry, std::time_t when) {
    std::string line;
    field(line, isoLocalTime(when));
    field(line, entry.program);
    field(line, entry.port);
    field(line, entry.device);
    field(line, entry.version);
    field(line, entry.operation);
    field(line, std::to_string(entry.resultCode));
    field(line, entry.resultText);
    field(line, std::to_string(entry.points.size()));
    std::string points;
    for (std::size_t i = 0; i < entry.points.size(); ++i) {
        if (i > 0) points += ',';
        points += std::to_string(entry.points[i]);
    }
    field(line, points);
    char crc[9] = "-";
    if (entry.crc) std::snprintf(crc, sizeof crc, "%08x", static_cast<unsigned>(*entry.crc));
    field(line, crc);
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
    const std::string line = JournalLine(entry, std::time(nullptr));
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code ec;
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
        std::filesystem::create_directories(folder, ec);
        if (ec) return refuse(path, sork::SystemReason(ec.value()), warning);
    }
    // Without waiting: a FIFO nobody reads fails at once instead of holding the operation.
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) return refuse(path, sork::SystemReason(errno), warning);
    ssize_t n = 0;
    do {
        n = ::write(fd, line.data(), line.size());
    } while (n < 0 && errno == EINTR);
    int error = n < 0 ? errno : 0;
    if (n >= 0 && static_cast<std::size_t>(n) != line.size()) error = ENOSPC;
    struct stat st {};
    if (error == 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
    if (error != 0) return refuse(path, sork::SystemReason(error), warning);
    return true;
}

}  // namespace zemtab
