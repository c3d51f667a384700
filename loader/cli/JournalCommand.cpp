// journal [--last N]: the journal of unit operations as it stands, or its last N lines, read back
// from its end. A journal that does not exist yet holds no operation: nothing is printed. Every
// field reaches the terminal without control characters, whoever wrote the file; a line longer
// than a screenful is shown cut, with its length; the start line of an operation that never ended
// is shown as interrupted.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "loader/cli/CommandLine.h"
#include "loader/cli/Commands.h"
#include "loader/data/Prompt.h"
#include "loader/data/Text1251.h"
#include "loader/device/Journal.h"
#include "protocol/SystemReason.h"
#include "protocol/WholeNumber.h"

namespace zemtab::cli {

namespace {

constexpr std::size_t kChunk = 64 * 1024;
// The most of a line shown: a screenful. A longer line is shown cut, with its length.
constexpr std::size_t kShownBytes = 2000;
// The most bytes --last reads back from the end looking for its lines' starts, so that a journal
// of any shape (one line of gigabytes, no line end at all) costs a bounded time.
constexpr std::uint64_t kScanBudget = 16ULL * 1024 * 1024;

bool parseCount(const std::string& text, std::size_t& value) {
    const auto number = sork::ParseWholeNumber(text, sork::NumberForm::Digits, 0, INT64_MAX);
    if (number) value = static_cast<std::size_t>(*number);
    return number.has_value();
}

// One line of the journal: its first bytes (all of it up to kShownBytes) and its length.
struct Line {
    std::string head;
    std::uint64_t length = 0;
    bool startRead = true;  // false: its start lies beyond what --last reads
};

std::vector<std::string> fieldsOf(const std::string& text) {
    std::vector<std::string> fields;
    std::size_t at = 0;
    for (;;) {
        const std::size_t tab = text.find('\t', at);
        fields.push_back(text.substr(at, tab - at));
        if (tab == std::string::npos) break;
        at = tab + 1;
    }
    return fields;
}

bool whole(const Line& line) {
    return line.startRead && line.length == line.head.size();
}

// Whether the fields of the line's head reach its id whole: all of them on a whole line; on a
// line shown cut (a long file path), those before the last, which the cut may have shortened.
bool reachesId(const Line& line, const std::vector<std::string>& fields) {
    if (!line.startRead) return false;
    const std::size_t id = kFieldId;
    return fields.size() > (whole(line) ? id : id + 1);
}

// The id of an end line, empty for any other line.
std::string endedId(const Line& line) {
    const std::vector<std::string> f = fieldsOf(line.head);
    if (!reachesId(line, f) || f[kFieldStage] != kStageEnd) return {};
    return f[kFieldId];
}

// A start line whose operation has no end line (ended: the ids of those that have one) gets the
// stage interrupted and, before its own outcome, that it never ended.
void markInterrupted(const Line& line, std::vector<std::string>& f,
                     const std::set<std::string>& ended) {
    if (!reachesId(line, f) || f[kFieldStage] != kStageStart || ended.count(f[kFieldId]) != 0)
        return;
    f[kFieldStage] = kStageInterrupted;
    // What the start line itself says (edited tables written) stays after it.
    if (f.size() > kFieldOutcome && whole(line)) {
        std::string& outcome = f[kFieldOutcome];
        outcome = outcome.empty() || outcome == "-"
                      ? std::string(kOutcomeNeverEnded)
                      : std::string(kOutcomeNeverEnded) + "; " + outcome;
    }
}

// The fields joined by tabs, each printable.
std::string printableFields(const std::vector<std::string>& fields) {
    std::string out;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) out += '\t';
        out += PrintableText(fields[i]);
    }
    return out;
}

// The head cut to whole UTF-8 characters.
std::string cutHead(std::string head) {
    if (head.size() > kShownBytes) head.resize(kShownBytes);
    // The last character's lead byte, and whether all of its bytes are there.
    std::size_t lead = head.size();
    while (lead > 0 && (static_cast<unsigned char>(head[lead - 1]) & 0xC0U) == 0x80U) --lead;
    if (lead == 0) return head;
    const auto first = static_cast<unsigned char>(head[lead - 1]);
    const std::size_t length = first >= 0xF0U ? 4 : first >= 0xE0U ? 3 : first >= 0xC0U ? 2 : 1;
    if (head.size() - (lead - 1) < length) head.resize(lead - 1);
    return head;
}

// The line as a terminal may show it: each tab-separated field printable; a start line whose
// operation has no end line (ended: the ids of those that have one) shown as interrupted; a long
// line cut, with its length.
std::string shownLine(const Line& line, const std::set<std::string>& ended) {
    if (!whole(line)) {
        std::string out;
        if (line.startRead) {
            std::vector<std::string> f = fieldsOf(cutHead(line.head));
            markInterrupted(line, f, ended);
            out = printableFields(f);
        }
        out += line.startRead ? "… (строка в " + std::to_string(line.length) + " байт обрезана)"
                              : "… (строка длиннее " + std::to_string(line.length) +
                                    " байт, её начало не прочитано)";
        return out + '\n';
    }
    std::vector<std::string> f = fieldsOf(line.head);
    markInterrupted(line, f, ended);
    return printableFields(f) + '\n';
}

// Reads the journal from its start, handing each line to take; false with errno on a failed read.
bool readForward(int fd, const std::function<void(const Line&)>& take) {
    if (::lseek(fd, 0, SEEK_SET) < 0) return false;
    std::vector<char> buffer(kChunk);
    Line line;
    bool any = false;  // bytes of a line not yet handed over
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        const char* at = buffer.data();
        const char* const end = at + n;
        while (at < end) {
            const char* nl = static_cast<const char*>(std::memchr(at, '\n', end - at));
            const char* stop = nl != nullptr ? nl : end;
            const auto length = static_cast<std::size_t>(stop - at);
            if (line.head.size() <= kShownBytes)
                line.head.append(at, std::min(length, kShownBytes + 1 - line.head.size()));
            line.length += length;
            any = true;
            if (nl == nullptr) break;
            take(line);
            line = Line{};
            any = false;
            at = nl + 1;
        }
    }
    // A last line cut short by a crash while it was written is still shown.
    if (any) take(line);
    return true;
}

// The journal's head of the line at [from, from + length).
bool readHead(int fd, std::uint64_t from, std::uint64_t length, Line& line) {
    line.length = length;
    line.head.resize(static_cast<std::size_t>(std::min<std::uint64_t>(length, kShownBytes + 1)));
    std::size_t done = 0;
    while (done < line.head.size()) {
        const ssize_t n = ::pread(fd, line.head.data() + done, line.head.size() - done,
                                  static_cast<off_t>(from + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The last count lines of the journal of size bytes, read back from its end in blocks, oldest
// first; false with errno on a failed read.
bool readLast(int fd, std::uint64_t size, std::size_t count, std::vector<Line>& lines) {
    std::vector<char> buffer(kChunk);
    std::uint64_t end = size;  // where the line being looked for ends (its line end excluded)
    std::uint64_t scanned = 0;
    // A line end at the very end closes the last line; no empty line follows it.
    if (size > 0) {
        char last = 0;
        if (::pread(fd, &last, 1, static_cast<off_t>(size - 1)) != 1) return false;
        if (last == '\n') end = size - 1;
    }
    std::uint64_t pos = end;  // what is left to look at: [0, pos)
    while (lines.size() < count && size > 0) {
        if (pos == 0) {  // the first line of the file
            Line line;
            if (!readHead(fd, 0, end, line)) return false;
            lines.push_back(std::move(line));
            break;
        }
        if (scanned >= kScanBudget) {
            Line line;
            line.startRead = false;
            line.length = end - pos;
            lines.push_back(std::move(line));
            break;
        }
        const std::uint64_t from = pos > kChunk ? pos - kChunk : 0;
        const auto n = static_cast<std::size_t>(pos - from);
        std::size_t done = 0;
        while (done < n) {
            const ssize_t got =
                ::pread(fd, buffer.data() + done, n - done, static_cast<off_t>(from + done));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return false;
            done += static_cast<std::size_t>(got);
        }
        scanned += n;
        std::size_t at = n;
        while (at > 0 && lines.size() < count) {
            const void* nl = ::memrchr(buffer.data(), '\n', at);
            if (nl == nullptr) break;
            const auto offset =
                static_cast<std::size_t>(static_cast<const char*>(nl) - buffer.data());
            const std::uint64_t start = from + offset + 1;
            Line line;
            if (!readHead(fd, start, end - start, line)) return false;
            lines.push_back(std::move(line));
            end = from + offset;
            at = offset;
        }
        // Nothing before the earliest line end found in [from, pos) is a line end.
        pos = from;
    }
    std::reverse(lines.begin(), lines.end());
    return true;
}

}  // namespace

int JournalCommand(const Args& args) {
    bool limited = false;
    std::size_t last = 0;
    Args words;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--") {
            words.insert(words.end(), args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
            break;
        }
        if (args[i] == "--last") {
            if (i + 1 >= args.size()) return UsageError("journal", "у --last нет числа");
            if (!parseCount(args[i + 1], last))
                return UsageError("journal", "неверное значение --last: " + args[i + 1]);
            limited = true;
            ++i;
            continue;
        }
        words.push_back(args[i]);
    }
    Args operands;
    std::string error;
    if (!TakeOperands(words, operands, error)) return UsageError("journal", error);
    if (!operands.empty()) return UsageError("journal", "лишний операнд " + operands[0]);

    const std::string path = JournalPath();
    if (path.empty()) {
        CurrentPrompt().Message(std::string("zemtab-cli: журнала нет: не заданы ни ") +
                                kJournalVariable + ", ни HOME");
        return kExitFailed;
    }
    auto failed = [&path](int why) {
        CurrentPrompt().Message("zemtab-cli: журнал " + PrintableText(path) +
                                " не прочитан: " + sork::SystemReason(why));
        return kExitFailed;
    };
    // Opened without waiting and looked at before it is read: a FIFO or a device is no journal.
    // Not through a symbolic link: the journal is a file of its own, as it is written.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) return errno == ENOENT ? kExitOk : failed(errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int why = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        return failed(why);
    }
    std::string out;
    bool printed = true;
    std::set<std::string> ended;
    bool readOk = true;
    if (limited) {
        std::vector<Line> lines;
        if (last > 0) readOk = readLast(fd, static_cast<std::uint64_t>(st.st_size), last, lines);
        for (const Line& line : lines) {
            if (std::string id = endedId(line); !id.empty()) ended.insert(std::move(id));
        }
        for (const Line& line : lines) out += shownLine(line, ended);
    } else {
        // Twice through: which operations ended, then the lines.
        readOk = readForward(fd, [&ended](const Line& line) {
            if (std::string id = endedId(line); !id.empty()) ended.insert(std::move(id));
        });
        if (readOk) {
            readOk = readForward(fd, [&](const Line& line) {
                out += shownLine(line, ended);
                if (out.size() >= kChunk) {
                    printed = printed && Print(out);
                    out.clear();
                }
            });
        }
    }
    if (!readOk) {
        const int why = errno;
        ::close(fd);
        return failed(why);
    }
    ::close(fd);
    printed = printed && Print(out);
    return printed ? kExitOk : kExitFailed;
}

}  // namespace zemtab::cli
