#include <string>

#include "loader/cli/CommandLine.h"
#include "loader/cli/Commands.h"

namespace zemtab::cli {

namespace {

struct Command {
    const char* name;
    int (*run)(const Args&);
};

// A name added here also needs an entry in kUsages of CommandLine.cpp, or its help is empty.
constexpr Command kCommands[] = {
    {"check", CheckCommand},       {"convert", ConvertCommand}, {"import", ImportCommand},
    {"identify", IdentifyCommand}, {"clear", ClearCommand},     {"write", WriteCommand},
    {"read", ReadCommand},         {"compare", CompareCommand}, {"exchange", ExchangeCommand},
    {"lint", LintCommand},         {"report", ReportCommand},   {"journal", JournalCommand},
};

}  // namespace

int Run(int argc, char** argv) {
    if (argc < 2) return UsageError({}, {});
    const std::string name = argv[1];
    if (name == "--help") return ShowHelp({});
    if (name == "--version") return Print("zemtab-cli " KIT_VERSION "\n") ? kExitOk : kExitFailed;
    for (const Command& c : kCommands) {
        if (name != c.name) continue;
        const Args args(argv + 2, argv + argc);
        return AsksForHelp(args) ? ShowHelp(name) : c.run(args);
    }
    return UsageError({}, "неизвестная команда " + name);
}

}  // namespace zemtab::cli
