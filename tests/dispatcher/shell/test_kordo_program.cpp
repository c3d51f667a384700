#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dispatcher/shell/CommandLine.h"
#include "tests/support/Process.h"
#include "tests/support/TempDir.h"

namespace kordo {
namespace {

std::string kordoPath() {
    return kit::test::BinaryPath("dispatcher/shell/kordo").string();
}

TEST(KordoProgram, UsageTextAndExitCodeZero) {
    const std::vector<std::vector<std::string>> lines = {{"/?"},
                                                         {"/h"},
                                                         {"-H", "/c2"},
                                                         {"/c9"},
                                                         {"/c5", "/x"},
                                                         {"/h", "/c9"},
                                                         // the text alone, without a key wait
                                                         {"--help"},
                                                         {"/c2", "--help", "/c9"}};
    for (const auto& args : lines) {
        const kit::test::ProcessResult r = kit::test::RunProgram(kordoPath(), args, {}, {}, 10000);
        EXPECT_EQ(r.exitCode, 0) << args[0];
        const bool help = args[0] == "--help" || (args.size() > 1 && args[1] == "--help");
        EXPECT_EQ(r.out, help ? HelpText() : UsageText()) << args[0];
        EXPECT_EQ(r.err, "") << args[0];
    }
}

}  // namespace
}  // namespace kordo
