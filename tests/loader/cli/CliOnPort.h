// zemtab-cli's unit commands as the tests run them: on a port of the test's, with the unit
// operations journalled into a folder of the test program's, never into the user's.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tests/support/Process.h"
#include "tests/support/TempDir.h"

namespace clitest {

inline const kit::test::TempDir kJournalDir;
inline const std::map<std::string, std::string> kJournalEnv = {
    {"ZEMTAB_JOURNAL", (kJournalDir / "journal.tsv").string()}};

// zemtab-cli with args, "--port PORT", then more.
inline kit::test::ProcessResult CliOnPort(std::vector<std::string> args, const std::string& port,
                                          const std::vector<std::string>& more = {}) {
    args.push_back("--port");
    args.push_back(port);
    args.insert(args.end(), more.begin(), more.end());
    return kit::test::RunProgram(kit::test::BinaryPath("loader/cli/zemtab-cli").string(), args,
                                 kJournalEnv);
}

}  // namespace clitest
