// zemtab-cli report: the record of a form file written without a display, and what it refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/Process.h"
#include "tests/support/TempDir.h"

namespace {

using kit::test::ProcessResult;
using kit::test::TempDir;

const std::string kCli = kit::test::BinaryPath("loader/cli/zemtab-cli").string();
const std::string kSample = kit::test::SourcePath("examples/tank.fs").string();

TEST(ReportCommand, WritesTheRecordWithoutADisplay) {
    TempDir dir;
    const std::string out = (dir / "tank.pdf").string();
    // A display the program must not try to reach.
    const ProcessResult r = kit::test::RunProgram(
        kCli, {"report", kSample, out},
        {{"DISPLAY", ":99"}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", "xcb"}});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, out + "\n");
    EXPECT_EQ(r.err, "");  // Qt's notes on its set-up stay out of the way
    EXPECT_EQ(kit::test::ReadFile(out).rfind("%PDF-", 0), 0u);
    const ProcessResult text = kit::test::RunProgram("/usr/bin/pdftotext", {out, "-"});
    ASSERT_EQ(text.exitCode, 0);
    EXPECT_NE(text.out.find("Резервуар РВС-100 №1"), std::string::npos);
    EXPECT_NE(text.out.find(kSample), std::string::npos);
    EXPECT_NE(text.out.find("zemtab-cli 1.03"), std::string::npos);
}

TEST(ReportCommand, Refusals) {
    TempDir dir;
    kit::test::WriteFile(dir / "blocker", "");
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int exit;
        std::string err;  // found in standard error
    } const cases[] = {
        {"no OUT", {"report", kSample}, 2, "usage: zemtab-cli report FILE OUT.pdf"},
        {"too many", {"report", kSample, "a.pdf", "b.pdf"}, 2, "unexpected b.pdf"},
        {"empty OUT", {"report", kSample, ""}, 2, "usage: zemtab-cli report"},
        {"an option", {"report", "--color", kSample, "a.pdf"}, 2, "неизвестный ключ --color"},
        {"no such FILE", {"report", (dir / "none.fs").string(), (dir / "a.pdf").string()}, 1, ""},
        {"OUT cannot be written",
         {"report", kSample, (dir / "blocker" / "a.pdf").string()},
         1,
         "Невозможно записать файл!\n" + (dir / "blocker" / "a.pdf").string() + ": "},
    };
    for (const Case& c : cases) {
        const ProcessResult r = kit::test::RunProgram(kCli, c.args);
        EXPECT_EQ(r.exitCode, c.exit) << c.what;
        EXPECT_EQ(r.out, "") << c.what;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << c.what << ": " << r.err;
    }
    // Nothing written anywhere.
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"blocker"});
}

}  // namespace
