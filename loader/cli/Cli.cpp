#include <cstdio>
#include <cstring>

#include "loader/cli/Commands.h"
#include "loader/cli/LinkOptions.h"

namespace zemtab::cli {

namespace {

struct Command {
    const char* name;
    int (*run)(const Args&);
    const char* usage;
};

constexpr Command kCommands[] = {
    {"check", CheckCommand, "check FILE"},
    {"convert", ConvertCommand, "convert FILE"},
    {"import", ImportCommand, "import FILE OUT"},
    {"identify", IdentifyCommand, "identify [LINK]"},
    {"clear", ClearCommand, "clear [LINK]"},
    {"write", WriteCommand, "write FILE [LINK]"},
    {"read", ReadCommand, "read OUT [LINK]"},
    {"compare", CompareCommand, "compare FILE [LINK]"},
    {"exchange", ExchangeCommand,
     "exchange [LINK] --code C --direction D --length N [--block] [--data HEX]"},
};

void usage() {
    std::fprintf(stderr, "usage: zemtab-cli COMMAND ...\n");
    for (const Command& c : kCommands) std::fprintf(stderr, "  zemtab-cli %s\n", c.usage);
    std::fprintf(stderr, "%s\n", LinkUsage());
}

}  // namespace

int Run(int argc, char** argv) {
    if (argc < 2) {
        usage();
        return kExitUsage;
    }
    for (const Command& c : kCommands) {
        if (std::strcmp(argv[1], c.name) == 0) return c.run(Args(argv + 2, argv + argc));
    }
    usage();
    return kExitUsage;
}

}  // namespace zemtab::cli
