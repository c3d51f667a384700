// The project: its operations, the modified flag and the clipboard, over real files.
#include <gtest/gtest.h>

#include "loader/data/Convert.h"
#include "loader/data/Eprj.h"
#include "loader/data/Prompt.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TempDir.h"

namespace zemtab {
namespace {

using kit::test::ReadFile;
using kit::test::TempDir;
using kit::test::WriteFile;

// Each test gets its own directory and its own prompt, so files and recorded messages do not leak
// from one test into the next.
class Project : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return (dir / name).string(); }

    TempDir dir;
    ScriptedPrompt prompt;
    // Members are built in the order declared and destroyed in reverse, so the guard must stay
    // below the prompt it refers to.
    PromptGuard guard{prompt};
};

TEST_F(Project, NewProjectSavedAsFormFile) {
    EPROJECT p;
    p.New();
    EXPECT_EQ(p.Name(), "NONAME");
    ASSERT_EQ(p.Count(), 1);
    EXPECT_EQ(p.Forms().Form(0).Rows(), 3);
    EXPECT_EQ(p.LastLevel(0), "20");
    EXPECT_EQ(p.LastVolume(0), "2");
    EXPECT_TRUE(p.Modified());
    // Save takes the path by reference and replaces the extension with the one it writes, so out
    // has to be a variable and is read again afterwards.
    std::string out = path("a.txt");
    ASSERT_TRUE(p.Save(out));
    EXPECT_EQ(out, path("a.fs"));
    EXPECT_FALSE(p.Modified());
    // Saving does not rename the project; Load and Import do.
    EXPECT_EQ(p.Name(), "NONAME");
    EXPECT_EQ(ReadFile(out), "\r\n\r\n# \r\n\r\n|       0      1      2");
}

TEST_F(Project, FailedSaveKeepsModified) {
    EPROJECT p;
    p.New();
    // The directory "none" was not created, so the file cannot be opened for writing.
    std::string out = path("none/a.fs");
    EXPECT_FALSE(p.Save(out));
    EXPECT_TRUE(p.Modified());
    EXPECT_EQ(prompt.shown, (std::vector<std::string>{"Невозможно записать файл!"}));
}

TEST_F(Project, LoadNeedsTwoRowsPerForm) {
    struct Case {
        const char* text;
        bool ok;
        int forms;
    } const cases[] = {
        {"# a\r\n| 1 2\r\n# b\r\n| 3 4 5\r\n", true, 2},
        {"# a\r\n| 1 2\r\n# header without data\r\n", false, 2},
        {"# a\r\n| 1\r\n", false, 1},
        {"no header at all", true, 0},
    };
    for (const Case& c : cases) {
        // The prompt is shared by all cases of this loop, so old messages have to go before each
        // one.
        prompt.shown.clear();
        WriteFile(dir / "p.fs", c.text);
        EPROJECT p;
        p.SetName("old");
        EXPECT_EQ(p.Load(path("p.fs")), c.ok) << c.text;
        // The form that fails the test is still counted: the header without data gives 2. A text
        // with no header at all loads as an empty project.
        EXPECT_EQ(p.Count(), c.forms) << c.text;
        EXPECT_EQ(p.Name(), c.ok ? path("p.fs") : "") << c.text;
        EXPECT_FALSE(p.Modified());
        EXPECT_EQ(prompt.shown,
                  c.ok ? std::vector<std::string>{} : std::vector<std::string>{" Ошибка формы! "})
            << c.text;
    }
}

TEST_F(Project, LoadPassesFileMessagesOn) {
    EPROJECT p;
    // The upper-case extension is refused before the file is looked for, as this file does not
    // exist either. The second name has a known extension and fails on reading.
    EXPECT_FALSE(p.Load(path("x.FS")));
    EXPECT_FALSE(p.Load(path("missing.f1")));
    EXPECT_EQ(prompt.shown, (std::vector<std::string>{"Неизвестная форма!", "Файл испорчен!"}));
}

TEST_F(Project, ImportRebuildsKindOneFormsWithTitles) {
    const std::string title =
        "\xD0\xC3\xD1-50 \xB9"
        "2";  // "РГС-50 №2" in 1251
    WriteFile(
        dir / "k.f1",
        "# " + title + "\r\n| 0 0\r\n| 1000 100\r\n| 2000 300\r\n# B\r\n| 0 5\r\n| 200 7\r\n");
    EPROJECT source;
    ASSERT_TRUE(source.Load(path("k.f1")));
    EPROJECT p;
    p.New();
    p.CopyForm(0);
    // Levels of the .f1 file are tenths of a millimetre, so 2000 is 200 mm. Rows every 10 mm from
    // 0 to 200 make 21, and one more is carried on past the top at the last slope: 300 plus 20
    // gives 320 at level 210. The second form grows by 1 per row, from 5 to 8.
    ASSERT_TRUE(p.Import(source));
    EXPECT_FALSE(p.Modified());
    EXPECT_EQ(p.Name(), path("k.f1"));
    ASSERT_EQ(p.Count(), 2);
    // Import leaves its check flags on the source project, not only on the result.
    EXPECT_TRUE(source.Converted(0));
    EXPECT_TRUE(source.Converted(1));
    const FORMA& f = p.Forms().Form(0);
    EXPECT_EQ(f.Kind(), 1);
    EXPECT_EQ(f.Title(), title);
    ASSERT_EQ(f.Rows(), 22);
    EXPECT_EQ(f.Level(21), "210");
    EXPECT_EQ(f.Volume(21), "320");
    EXPECT_EQ(p.Title(1), "B");
    EXPECT_EQ(p.Forms().Form(1).VolumeColumn(), (TFormList{"5", "6", "7", "8"}));
    EXPECT_EQ(p.Clipboard().full, 1);  // the clipboard survives

    // The title bytes survive the save as well.
    std::string out = path("main");
    ASSERT_TRUE(p.Save(out));
    // Load is given the path as Save left it, since the name passed in had no extension.
    EPROJECT again;
    ASSERT_TRUE(again.Load(out));
    EXPECT_EQ(again.Title(0), title);
}

TEST_F(Project, ImportOfAnEmptySourceFails) {
    EPROJECT source;
    source.SetName("src");
    EPROJECT p;
    p.New();
    // A failed import is not undone: the form made by New is gone and the name has already been
    // taken from the source.
    EXPECT_FALSE(p.Import(source));
    EXPECT_EQ(p.Count(), 0);
    EXPECT_EQ(p.Name(), "src");
    EXPECT_FALSE(p.Modified());
}

TEST_F(Project, ImportIntoItself) {
    EPROJECT p;
    p.New();
    p.SetTitle(0, "self");
    // Source and target are one object, so its tables must be taken out before its own forms are
    // replaced.
    ASSERT_TRUE(p.Import(p));
    EXPECT_EQ(p.Name(), "NONAME");
    EXPECT_EQ(p.Title(0), "self");
    EXPECT_EQ(p.Forms().Form(0).VolumeColumn(), (TFormList{"0", "1", "2"}));
}

TEST_F(Project, TakeFromGroupIsModified) {
    GROUPTAB g;
    PARTAB t(2);
    t.SetValue(1, 50);
    g.Append(t);
    EPROJECT p;
    p.TakeFromGroup(g, kUnitProjectName);
    EXPECT_EQ(p.Name(), "Ортана");
    // Unlike Import, taking tables from a group leaves the project modified.
    EXPECT_TRUE(p.Modified());
    EXPECT_EQ(p.Title(0), "t1");
    EXPECT_EQ(p.LastVolume(0), "50");
    GROUPTAB back;
    EXPECT_TRUE(p.BuildGroup(back));
    EXPECT_TRUE(back.Equals(g));
}

TEST_F(Project, ModifiedFlagRules) {
    EPROJECT p;
    p.New();
    std::string out = path("m.fs");
    // Saving resets the flag, which is why a save precedes each group of steps below. Otherwise an
    // earlier change would hide what a step does.
    ASSERT_TRUE(p.Save(out));

    p.SetTitle(0, "renamed");  // titles do not count
    EXPECT_FALSE(p.Modified());
    p.PasteForm(0);  // nothing copied yet
    EXPECT_FALSE(p.Modified());

    FDATA copy;
    p.CopyOut(copy);
    // AcceptEdited compares before it takes over, so handing back an unchanged copy does not count
    // as an edit.
    p.AcceptEdited(copy);
    EXPECT_FALSE(p.Modified());
    copy.Form(0).SetVolume(2, "3");
    p.AcceptEdited(copy);
    EXPECT_TRUE(p.Modified());
    EXPECT_EQ(p.LastVolume(0), "3");

    ASSERT_TRUE(p.Save(out));
    // Refused operations must leave the flag alone, just as they leave the forms.
    EXPECT_FALSE(p.DeleteForm(0));  // the last form stays
    EXPECT_FALSE(p.InsertForm(1));
    EXPECT_FALSE(p.Modified());
    EXPECT_TRUE(p.AppendForm());
    EXPECT_TRUE(p.Modified());

    ASSERT_TRUE(p.Save(out));
    EXPECT_TRUE(p.DeleteForm(1));
    EXPECT_TRUE(p.Modified());
    ASSERT_TRUE(p.Save(out));
    EXPECT_TRUE(p.InsertForm(0));
    EXPECT_TRUE(p.Modified());
}

TEST_F(Project, ClipboardCopyAndPaste) {
    EPROJECT p;
    p.New();
    p.AppendForm();
    p.SetTitle(0, "source");
    p.CopyForm(0);
    // The clipboard holds its own copy, so the later title must not show up in what is pasted.
    p.SetTitle(0, "changed later");
    std::string out = path("c.fs");
    ASSERT_TRUE(p.Save(out));
    p.PasteForm(1);
    EXPECT_EQ(p.Title(1), "source");
    EXPECT_TRUE(p.Modified());
    p.PasteForm(5);  // beyond the count: no form changes
    EXPECT_EQ(p.Count(), 2);
    p.Clear();
    EXPECT_EQ(p.Clipboard().full, 1);
    EXPECT_EQ(p.Clipboard().form.Title(), "source");
}

TEST_F(Project, CheckFlagsAndLastCells) {
    // The first table has second differences 100 and -100. The second goes 100, then 229, a second
    // difference of 129, just past 127: it still converts but does not fit a byte.
    WriteFile(dir / "c.fs", "# ok\r\n| 0 100 300 400\r\n# wide\r\n| 0 100 329\r\n");
    EPROJECT p;
    ASSERT_TRUE(p.Load(path("c.fs")));
    p.Check();
    EXPECT_TRUE(p.Converted(0));
    EXPECT_TRUE(p.FitsByte(0));
    EXPECT_TRUE(p.Converted(1));
    EXPECT_FALSE(p.FitsByte(1));
    EXPECT_EQ(p.LastLevel(1), "20");
    EXPECT_EQ(p.LastVolume(1), "329");
    // Without forms there is nothing to build, and asking for the last cell of form 0 gives an
    // empty text.
    EPROJECT empty;
    GROUPTAB g;
    EXPECT_FALSE(empty.BuildGroup(g));
    EXPECT_EQ(empty.LastLevel(0), "");
}

}  // namespace
}  // namespace zemtab
