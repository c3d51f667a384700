// journal [--last N]: the journal of unit operations as it stands, or its last N lines. A journal
// that does not exist yet holds no operation: nothing is printed. Every field reaches the terminal
// without control characters, whoever wrote the file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <deque>
#include <string>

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

bool parseCount(const std::string& text, std::size_t& value) {
    const auto number = sork::ParseWholeNumber(text, sork::NumberForm::Digits, 0, INT64_MAX);
    if (number) value = static_cast<std::size_t>(*number);
    return number.has_value();
}

// The line as a terminal may show it: each tab-separated field printable.
std::string printableLine(const std::string& line) {
    std::string out;
    std::size_t at = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', at);
        out += PrintableText(std::string_view(line).substr(at, tab - at));
        if (tab == std::string::npos) break;
        out += '\t';
        at = tab + 1;
    }
    return out + '\n';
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
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return errno == ENOENT ? kExitOk : failed(errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int why = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        return failed(why);
    }
    // Read in pieces, so that a journal of any length costs only its last lines' memory.
    std::deque<std::string> kept;
    std::string out;
    std::string pending;
    bool printed = true;
    auto take = [&](std::string line) {
        if (!limited) {
            out += printableLine(line);
            if (out.size() >= kChunk) {
                printed = printed && Print(out);
                out.clear();
            }
            return;
        }
        if (last == 0) return;
        kept.push_back(std::move(line));
        if (kept.size() > last) kept.pop_front();
    };
    char buffer[kChunk];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int why = errno;
            ::close(fd);
            return failed(why);
        }
        if (n == 0) break;
        pending.append(buffer, static_cast<std::size_t>(n));
        std::size_t at = 0;
        for (std::size_t end; (end = pending.find('\n', at)) != std::string::npos; at = end + 1)
            take(pending.substr(at, end - at));
        pending.erase(0, at);
    }
    ::close(fd);
    // A last line cut short by a crash while it was written is still shown.
    if (!pending.empty()) take(pending);
    for (const std::string& line : kept) out += printableLine(line);
    printed = printed && Print(out);
    return printed ? kExitOk : kExitFailed;
}

}  // namespace zemtab::cli
