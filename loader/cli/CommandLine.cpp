#include "loader/cli/CommandLine.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string_view>

#include "loader/cli/LinkOptions.h"
#include "loader/data/Prompt.h"
#include "loader/data/Text1251.h"
#include "protocol/SystemReason.h"

namespace zemtab::cli {

namespace {

constexpr std::string_view kEndOfOptions = "--";

struct CommandLineOf {
    std::string_view name;
    std::string_view usage;
};

constexpr CommandLineOf kUsages[] = {
    {"check", "check FILE"},
    {"convert", "convert FILE [--csv] [--channel N]"},
    {"import", "import FILE OUT"},
    {"lint", "lint FILE"},
    {"identify", "identify [LINK]"},
    {"clear", "clear [LINK]"},
    {"write", "write FILE [--verify] [--no-backup] [LINK]"},
    {"read", "read OUT [LINK]"},
    {"compare", "compare FILE [LINK]"},
    {"exchange", "exchange [LINK] --code C --direction D --length N [--block] [--data HEX]"},
    {"report", "report FILE OUT.pdf | report --port PORT OUT.pdf [LINK]"},
    {"journal", "journal [--last N]"},
};

constexpr const char* kJournalNote =
    "Every write, read, clear and compare is appended to the journal: $ZEMTAB_JOURNAL, else\n"
    "$XDG_DATA_HOME/zemtab/journal.tsv (~/.local/share/zemtab/journal.tsv).\n";

bool journalled(std::string_view name) {
    return name == "write" || name == "read" || name == "clear" || name == "compare" ||
           name == "journal";
}

bool takesLink(std::string_view usage) {
    // The literal "[LINK]" in a usage line is what adds the link options to its help.
    return usage.find("[LINK]") != std::string_view::npos;
}

// "usage: zemtab-cli ..." for one command, or for every command when command is empty.
std::string UsageText(const std::string& command) {
    std::string text;
    bool link = false;
    bool journal = false;
    for (const CommandLineOf& c : kUsages) {
        if (!command.empty() && c.name != command) continue;
        text += command.empty() ? "  zemtab-cli " : "usage: zemtab-cli ";
        text += c.usage;
        text += '\n';
        link = link || takesLink(c.usage);
        journal = journal || journalled(c.name);
    }
    if (command.empty())
        text = "usage: zemtab-cli COMMAND ...\n" + text +
               "  zemtab-cli --help\n  zemtab-cli --version\n";
    if (link) {
        text += LinkUsage();
        text += '\n';
    }
    if (journal) text += kJournalNote;
    return text;
}

}  // namespace

bool TakeOperands(const Args& words, Args& operands, std::string& error) {
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (word == kEndOfOptions) {
            operands.insert(operands.end(), words.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                            words.end());
            return true;
        }
        if (word.size() > 1 && word.front() == '-') {
            error = "неизвестный ключ " + word;
            return false;
        }
        operands.push_back(word);
    }
    return true;
}

// Drops all copies of the flag before "--": the words a, --verify, --, --verify become a, --,
// --verify, and the result is true.
bool TakeFlag(Args& words, const std::string& flag) {
    const auto end = std::find(words.begin(), words.end(), kEndOfOptions);
    const auto kept = std::remove(words.begin(), end, flag);
    if (kept == end) return false;
    // std::remove only moved the kept words forward; erasing up to end closes the gap and leaves
    // "--" and what follows it.
    words.erase(kept, end);
    return true;
}

bool AsksForHelp(const Args& words) {
    for (const std::string& word : words) {
        // Stopping here lets a file named --help be given as an operand.
        if (word == kEndOfOptions) return false;
        if (word == "--help") return true;
    }
    return false;
}

std::string CommandUsage(const std::string& command) {
    for (const CommandLineOf& c : kUsages) {
        if (c.name == command) return std::string(c.usage);
    }
    return {};
}

int UsageError(const std::string& command, const std::string& reason) {
    if (!reason.empty()) std::fprintf(stderr, "zemtab-cli: %s\n", PrintableText(reason).c_str());
    std::fputs(UsageText(command).c_str(), stderr);
    return kExitUsage;
}

int ShowHelp(const std::string& command) {
    return Print(UsageText(command)) ? kExitOk : kExitFailed;
}

bool Print(const std::string& text) {
    errno = 0;
    const bool ok =
        std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
    if (!ok) {
        const int error = errno;
        CurrentPrompt().Message("zemtab-cli: стандартный вывод не записан" +
                                (error != 0 ? ": " + sork::SystemReason(error) : std::string()));
    }
    return ok;
}

}  // namespace zemtab::cli
