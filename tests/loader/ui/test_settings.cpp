// The link settings record and its file, the "Канал" dialog and the traffic window, on real files
// in a temporary folder and a pseudo-terminal standing for the port.
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "loader/data/Prompt.h"
#include "loader/ui/CfgForm.h"
#include "loader/ui/ChanForm.h"
#include "loader/ui/LinkSettings.h"
#include "protocol/SystemReason.h"
#include "tests/support/Pty.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TempDir.h"
#include "tests/support/Unprivileged.h"

using namespace zemtab;
using namespace zemtab::ui;
using kit::test::ReadFile;
using kit::test::TempDir;
using kit::test::WriteFile;

namespace {

// Builds the settings file a test expects or plants, byte by byte and without the program's own
// writer, so that a slip in the writer cannot hide in the expected value. Bytes the function does
// not set stay zero, including those behind the folder. Fields a caller leaves out of the
// LineChoice take that type's defaults.
std::string record(std::uint8_t showTraffic, const sork::LineChoice& line, std::int32_t timeout,
                   const std::string& folder) {
    // The string has its full size from the start, so the indexed writes below stay in range and a
    // short folder is followed by zeros up to the end of the record.
    std::string r(kSettingsSize, '\0');
    // These four bytes are fixed in each record built here; a file whose first byte differs is
    // expected to be treated as damaged.
    r[0] = '\xAA';
    r[1] = '\x1F';
    r[2] = '\x70';
    r[3] = '\x0C';
    r[4] = static_cast<char>(showTraffic);
    // The port is stored counting from zero: COM1 is 0 and COM3 is 2.
    r[5] = static_cast<char>(line.port);
    r[6] = static_cast<char>(line.baud);
    r[7] = static_cast<char>(line.parity);
    r[8] = static_cast<char>(line.dataBits);
    r[9] = static_cast<char>(line.stopBits);
    r[10] = static_cast<char>(line.lineMode);
    // The time-out takes bytes 11 to 14, lowest byte first: 2000 is 0x7D0 and gives D0 07 00 00.
    // The cast to unsigned comes before the shift, so that the bits move the same way for a
    // negative value.
    for (int i = 0; i < 4; ++i)
        r[11 + i] = static_cast<char>(static_cast<std::uint32_t>(timeout) >> (8 * i));
    // As many bytes are replaced as the folder has, which keeps the record's size as long as the
    // folder fits. A folder running past the end would lengthen the string instead of being cut.
    r.replace(kFolderOffset, folder.size(), folder);
    return r;
}

// The program, its settings file beside it, the traffic window and the dialog. Every port
// name stands for a pseudo-terminal of its own, so that no test reaches a real serial port; a
// test may name another device for one of them.
struct Setup {
    // Only the environment and the paths are prepared here; the forms come with open(). In between
    // a test can plant a settings file, edit the INI file or point a port name at its own line.
    Setup() {
        ::unsetenv("ZEMTAB_CONFIG");
        // No program file is created under this name. The path serves only to work out where the
        // settings file and the default forms folder are.
        program = (dir / "zemtab").string();
        cfg = (dir / "zemtab.cfg").string();
        // All eight names lead to the same spare pair. A value already in the environment is
        // overwritten, so a variable from the user's shell has no effect on the test.
        for (int i = 1; i <= 8; ++i)
            ::setenv(("SORK_COM" + std::to_string(i)).c_str(), spare.SlavePath().c_str(), 1);
    }
    // The dialog goes before the traffic window it was built on, and both go before the port names
    // are unset, so that nothing they do while closing can see a name without its pseudo-terminal.
    ~Setup() {
        form.reset();
        traffic.reset();
        // This also removes a name that a test pointed at its own line, so the next test does not
        // inherit the path of a closed pseudo-terminal.
        for (int i = 1; i <= 8; ++i) ::unsetenv(("SORK_COM" + std::to_string(i)).c_str());
    }
    Setup(const Setup&) = delete;
    Setup& operator=(const Setup&) = delete;
    // Starts the program as far as these tests need it: building the dialog reads or creates the
    // settings file and reports trouble through the prompt. To restart, a test must first reset
    // the form and then the traffic; a bare second call would replace the traffic window while the
    // old dialog still refers to it.
    void open() {
        traffic = std::make_unique<TChanForm>();
        form = std::make_unique<TCfgForm>(*traffic, program);
    }
    // The order of the members matters, since they are built from the top and destroyed from the
    // bottom: the folder and the prompt have to outlive the forms that use them, and the guard
    // needs a prompt that already exists.
    TempDir dir;
    kit::test::PtyPair spare;
    std::string program;
    std::string cfg;
    // Collects the messages in place of a dialog box: shown holds their texts and details the
    // reasons that go with them, both in the order they came.
    ScriptedPrompt prompt;
    PromptGuard guard{prompt};
    std::unique_ptr<TChanForm> traffic;
    std::unique_ptr<TCfgForm> form;
};

// The speed the port was set to, as the line's other end sees it.
speed_t lineSpeed(const kit::test::PtyPair& line) {
    // Zeroed first, so that if the call below fails the speed reads as 0, which matches none of
    // the rates the tests compare with.
    termios t{};
    ::tcgetattr(line.Master(), &t);
    return cfgetospeed(&t);
}

}  // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data fills the table for
// the slot of the same name, which then runs once per row. QCOMPARE and QVERIFY leave the slot at
// the first failure, so cleaning up that must happen in any case belongs in a destructor such as
// Setup's.
class TestSettings : public QObject {
    Q_OBJECT

private slots:
    // A missing file is a normal first start and brings no message, unlike an existing file that
    // is empty or damaged. The new file holds COM1, baud choice 7, a time-out of 2000 ms, the
    // traffic window off and the program's own folder, ending in a slash.
    void firstStartCreatesTheFileSilently() {
        Setup s;
        s.open();
        QVERIFY(s.prompt.shown.empty());
        const std::string expected =
            record(0, {.port = 0, .baud = 7}, 2000, s.dir.Path().string() + "/");
        QCOMPARE(ReadFile(s.cfg), expected);
        QVERIFY(s.traffic->isHidden());
        QCOMPARE(s.form->FormsFolder(), s.dir.Path().string() + "/");
    }

    // The planted records differ from the defaults in every value they set: traffic on, port 3,
    // baud 9, 700 ms and another folder. If a damaged file were accepted even in part, the
    // comparison with the default record would show it.
    void damagedFileIsReportedAndReplaced_data() {
        QTest::addColumn<QByteArray>("contents");
        std::string shortFile = record(1, {.port = 3, .baud = 9}, 700, "/x/");
        // One byte less than the full 275, the nearest size that must still be refused.
        shortFile.resize(274);
        std::string badMagic = record(1, {.port = 3, .baud = 9}, 700, "/x/");
        // The size is right here and only the first byte is wrong, so this row tests the check of
        // the contents apart from the check of the length.
        badMagic[0] = '\xAB';
        QTest::newRow("274 bytes") << QByteArray::fromStdString(shortFile);
        QTest::newRow("first byte not AA") << QByteArray::fromStdString(badMagic);
        // The file exists but has no bytes, which counts as damage, whereas a file that does not
        // exist is created silently.
        QTest::newRow("empty") << QByteArray();
    }
    void damagedFileIsReportedAndReplaced() {
        QFETCH(QByteArray, contents);
        Setup s;
        WriteFile(s.cfg, contents.toStdString());
        s.open();
        // Comparing the whole list demands exactly one message: a second one, for instance from
        // the write that replaces the file, would fail the test.
        QCOMPARE(s.prompt.shown, std::vector<std::string>{kSettingsCorrupt});
        QCOMPARE(ReadFile(s.cfg),
                 record(0, {.port = 0, .baud = 7}, 2000, s.dir.Path().string() + "/"));
        QVERIFY(s.traffic->isHidden());
    }

    // A file is too short below 275 bytes, but more than that is no damage. The record is read
    // from the front, and a write replaces those 275 bytes in place, so the four extra bytes have
    // to survive it.
    void longerFileIsReadAndKeepsItsTail() {
        Setup s;
        WriteFile(s.cfg, record(0, {.port = 1, .baud = 7}, 900, "/forms/") + "tail");
        s.open();
        QVERIFY(s.prompt.shown.empty());
        QCOMPARE(s.form->Settings().timeoutMs, 900);
        // The argument is the path of a file, and what is kept is everything up to and including
        // the last slash: "/other/place/tank.fs" gives "/other/place/". The change reaches the
        // disk at once, without the dialog.
        s.form->SetFormsFolder("/other/place/tank.fs");
        QCOMPARE(ReadFile(s.cfg), record(0, {.port = 1, .baud = 7}, 900, "/other/place/") + "tail");
        QCOMPARE(s.form->FormsFolder(), std::string("/other/place/"));
    }

    void fileThatCannotBeCreatedIsReported() {
        Setup s;
        // A plain file stands where the path needs a folder, so creating the settings below it
        // fails for any user, root included. Taking away permissions would not stop root.
        WriteFile(s.dir / "plain", "x");
        ::setenv("ZEMTAB_CONFIG", (s.dir / "plain" / "zemtab.cfg").c_str(), 1);
        s.open();
        ::unsetenv("ZEMTAB_CONFIG");
        QCOMPARE(s.prompt.shown, std::vector<std::string>{kSettingsCreateFailed});
        // The defaults stay in force, without a forms folder.
        QCOMPARE(s.form->Settings().timeoutMs, 2000);
        QCOMPARE(s.form->FormsFolder(), std::string());
        // The variable is already unset, yet the write is still expected to fail: the path is
        // settled when the form is built and is not worked out again for each write.
        s.form->SetFormsFolder("/a/b.fs");
        QCOMPARE(s.prompt.shown.back(), std::string(kSettingsWriteFailed));
    }

    // A file its user may not read (mode 000) is not damaged: it is reported with the system's
    // reason and left as it is, also by a later write; the defaults hold for the run. Run as a
    // user without root's rights, which read whatever the mode says.
    void unreadableFileIsReportedAndLeftAlone() {
        TempDir dir;
        // The folder is handed over as well as the file. Otherwise the other user might fail at
        // the folder, and the test would not show what the mode of the file itself does.
        kit::test::GiveToUnprivileged(dir.Path());
        const std::string cfg = (dir / "zemtab.cfg").string();
        const std::string stored = record(1, {.port = 3, .baud = 9}, 700, "/forms/");
        WriteFile(cfg, stored);
        kit::test::GiveToUnprivileged(cfg);
        // The mode is taken away last, because the file has to be written first and an ordinary
        // user could not open it for writing afterwards.
        QCOMPARE(::chmod(cfg.c_str(), 0), 0);
        ::setenv("ZEMTAB_CONFIG", cfg.c_str(), 1);
        const std::string reason = cfg + ": " + sork::SystemReason(EACCES);
        // The steps give back the name of the one that failed, or an empty string when all went
        // well. QVERIFY and QCOMPARE cannot stand inside, since they leave with a bare return and
        // this function has to return a string.
        const std::string failed = kit::test::FailedStepAsUnprivileged([&]() -> std::string {
            ScriptedPrompt prompt;
            PromptGuard guard(prompt);
            LinkSettings settings((dir / "zemtab").string());
            settings.Load();
            // Being unreadable has its own message, distinct from the one for a corrupt file.
            // Taking the two for the same would replace a good file with the defaults.
            if (prompt.shown != std::vector<std::string>{kSettingsUnreadable}) return "message";
            if (prompt.details != std::vector<std::string>{reason}) return "reason";
            if (settings.timeoutMs != 2000 || settings.line.port != 0) return "default settings";
            // The default folder is that of the program path given above, not the "/forms/" in the
            // file, which shows that nothing of the stored record was used.
            if (settings.FormsFolder() != dir.Path().string() + "/") return "default folder";
            // Write() runs before the message is looked at, because || evaluates its left side
            // first. If the write succeeds, the step has failed already and the message no longer
            // matters.
            if (settings.Write() || prompt.shown.back() != kSettingsWriteFailed)
                return "the later write's message";
            if (prompt.details.back() != reason) return "the later write's reason";
            return "";
        });
        ::unsetenv("ZEMTAB_CONFIG");
        QCOMPARE(failed, std::string());
        // Reading is allowed again before the comparison, as ReadFile would otherwise fail when
        // the tests are run by an ordinary user.
        QCOMPARE(::chmod(cfg.c_str(), 0600), 0);
        QCOMPARE(ReadFile(cfg), stored);
    }

    // A settings file its user may not write (read-only for its owner) is read, and every write
    // is refused with the message and the system's reason; the file stays as it was. Run as a
    // user without root's rights.
    void readOnlyFileIsRefusedOnWriting() {
        TempDir dir;
        kit::test::GiveToUnprivileged(dir.Path());
        const std::string cfg = (dir / "zemtab.cfg").string();
        const std::string stored = record(0, {.port = 3, .baud = 7}, 700, "/forms/");
        WriteFile(cfg, stored);
        kit::test::GiveToUnprivileged(cfg);
        // Mode 0444 leaves reading open, so loading must be silent and give the stored port 3;
        // only the later write meets EACCES.
        QCOMPARE(::chmod(cfg.c_str(), 0444), 0);
        ::setenv("ZEMTAB_CONFIG", cfg.c_str(), 1);
        const std::string reason = cfg + ": " + sork::SystemReason(EACCES);
        const std::string failed = kit::test::FailedStepAsUnprivileged([&]() -> std::string {
            ScriptedPrompt prompt;
            PromptGuard guard(prompt);
            LinkSettings settings((dir / "zemtab").string());
            settings.Load();
            if (!prompt.shown.empty() || settings.line.port != 3) return "not read";
            if (settings.SetFormsFolder("/other/tank.fs")) return "written";
            // The list holds the whole run's messages, so this also shows that loading a read-only
            // file says nothing, and that one refused write is reported once.
            if (prompt.shown != std::vector<std::string>{kSettingsWriteFailed}) return "message";
            if (prompt.details != std::vector<std::string>{reason}) return "reason";
            return "";
        });
        ::unsetenv("ZEMTAB_CONFIG");
        QCOMPARE(failed, std::string());
        QCOMPARE(ReadFile(cfg), stored);
    }

    // The record holds 259 bytes of folder: a longer one is refused with a message, not dropped
    // in silence, and the file keeps the folder it had.
    void formsFolderLongerThanTheRecordIsRefused() {
        Setup s;
        WriteFile(s.cfg, record(0, {.port = 0, .baud = 7}, 700, "/f/"));
        s.open();
        // The slashes count: 1 + 257 + 1 makes 259 bytes, the most that fits. The folder further
        // down has 258 letters and so 260 bytes, one too many. The file name after the last slash
        // is not stored and does not count.
        const std::string longest = "/" + std::string(257, 'a') + "/";
        QVERIFY(s.form->SetFormsFolder(longest + "tank.fs"));
        QCOMPARE(s.form->FormsFolder(), longest);
        QVERIFY(s.prompt.shown.empty());
        const std::string beyond = "/" + std::string(258, 'b') + "/";
        QVERIFY(!s.form->SetFormsFolder(beyond + "tank.fs"));
        QCOMPARE(s.prompt.shown, std::vector<std::string>{kFolderTooLong});
        // The detail has to begin with the refused folder, so that the user sees which one was
        // meant.
        QVERIFY(s.prompt.details.front().find(beyond) == 0);
        // A refusal leaves both the value in memory and the file at the last good folder. If only
        // one of them kept it, the program would go on with a folder that is gone after a restart.
        QCOMPARE(s.form->FormsFolder(), longest);
        QCOMPARE(ReadFile(s.cfg), record(0, {.port = 0, .baud = 7}, 700, longest));
    }

    // Without the variable, the settings file has the program's name with the extension .cfg: one
    // is added to "zemtab", and .exe is replaced. ZEMTAB_CONFIG overrides this and is taken as it
    // stands, whatever the program path.
    void settingsPathRule() {
        TempDir dir;
        ::unsetenv("ZEMTAB_CONFIG");
        QCOMPARE(LinkSettings::SettingsPath((dir / "zemtab").string()),
                 (dir / "zemtab.cfg").string());
        QCOMPARE(LinkSettings::SettingsPath((dir / "zemtab.exe").string()),
                 (dir / "zemtab.cfg").string());
        ::setenv("ZEMTAB_CONFIG", "/elsewhere/k.cfg", 1);
        QCOMPARE(LinkSettings::SettingsPath((dir / "zemtab").string()),
                 std::string("/elsewhere/k.cfg"));
        ::unsetenv("ZEMTAB_CONFIG");
    }

    // The packaged program in /usr/bin, run by root, who may write there: the settings stay
    // with the user, so that nothing the package does not own lands beside it.
    void settingsOfAnInstalledProgram() {
        TempDir dir;
        ::unsetenv("ZEMTAB_CONFIG");
        // The two variables belong to the whole process and steer where later tests would put
        // their settings, so their values are kept here and put back at the end.
        const QByteArray home = qgetenv("HOME");
        const QByteArray xdg = qgetenv("XDG_CONFIG_HOME");
        ::setenv("HOME", dir.Path().c_str(), 1);
        ::unsetenv("XDG_CONFIG_HOME");
        // None of these programs has to exist: the rule goes by the folder in the path. With
        // XDG_CONFIG_HOME unset, the settings belong in .config below HOME, which is the temporary
        // folder here.
        for (const char* program : {"/usr/bin/zemtab", "/usr/local/bin/zemtab", "/bin/zemtab"})
            QCOMPARE(LinkSettings::SettingsPath(program),
                     (dir / ".config/zemtab/zemtab.cfg").string());
        // A folder that merely ends the same way is the user's own.
        std::filesystem::create_directories(dir / "usr/bin");
        QCOMPARE(LinkSettings::SettingsPath((dir / "usr/bin/zemtab").string()),
                 (dir / "usr/bin/zemtab.cfg").string());
        ::setenv("HOME", home.constData(), 1);
        // A null array means the variable was not set at all, which differs from one set to an
        // empty text. Setting it to "" here would leave the environment changed.
        if (xdg.isNull())
            ::unsetenv("XDG_CONFIG_HOME");
        else
            ::setenv("XDG_CONFIG_HOME", xdg.constData(), 1);
    }

    // A program folder nobody may write to (not even root): the settings go to the XDG folder,
    // which is made when the file is created.
    void settingsOutsideAReadOnlyProgramFolder() {
        TempDir dir;
        ::unsetenv("ZEMTAB_CONFIG");
        const QByteArray home = qgetenv("HOME");
        const QByteArray xdg = qgetenv("XDG_CONFIG_HOME");
        // Nobody can create a file in /proc/self, so even when root runs the tests this folder
        // cannot be written to.
        const std::string program = "/proc/self/zemtab";
        ::setenv("HOME", dir.Path().c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
        // A relative XDG_CONFIG_HOME is passed over and .config below HOME is used, as if the
        // variable were unset. Otherwise the place of the settings would depend on the folder the
        // program was started from.
        QCOMPARE(LinkSettings::SettingsPath(program), (dir / ".config/zemtab/zemtab.cfg").string());
        ::setenv("XDG_CONFIG_HOME", (dir / "xdg").c_str(), 1);
        QCOMPARE(LinkSettings::SettingsPath(program), (dir / "xdg/zemtab/zemtab.cfg").string());
        ScriptedPrompt prompt;
        PromptGuard guard(prompt);
        LinkSettings settings(program);
        settings.Load();
        QVERIFY(prompt.shown.empty());
        // Only the settings file moves elsewhere. The forms folder stored in it is still the
        // program's own, "/proc/self/".
        QCOMPARE(ReadFile(dir / "xdg/zemtab/zemtab.cfg"),
                 record(0, {.port = 0, .baud = 7}, 2000, "/proc/self/"));
        qputenv("HOME", home);
        if (xdg.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", xdg);
    }

    // The flag in the stored record is 1, so the traffic window has to be up as soon as the forms
    // are built, before the dialog is ever shown. Port 0 is COM1, whose name is pointed at this
    // test's own line before open().
    void trafficShownFromTheStartAndTraced() {
        Setup s;
        kit::test::PtyPair line;
        ::setenv("SORK_COM1", line.SlavePath().c_str(), 1);
        WriteFile(s.cfg, record(1, {.port = 0, .baud = 7}, 100, "/f/"));
        s.open();
        QVERIFY(!s.traffic->isHidden());
        s.form->show();
        auto* box = s.form->findChild<QCheckBox*>("TrafCheckBox");
        QVERIFY(box->isChecked());
        // With the window on from the start, the box shows that state but cannot be changed.
        QVERIFY(!box->isEnabled());
        // No answer on the line: the transaction fails, and its line is still written.
        s.traffic->OpenLink();
        const std::uint8_t none = 0;
        QVERIFY(!s.traffic->Transaction(LinkMode::Plain, 0x07, 0, &none, 3, 1));
        // Status 6 is what a transaction leaves behind when the other end stays silent; nothing in
        // this test writes to the master side of the line.
        QCOMPARE(s.traffic->LinkStatus(), 6);
        QCOMPARE(s.traffic->TrafficLines(), 1);
        const QString text = s.traffic->TrafficText();
        QVERIFY2(text.startsWith("#") && text.contains(" >") && text.contains(" <"),
                 qPrintable(text));
        s.form->reject();
    }

    // With the traffic flag at 0 a transaction still adds its line, only without text, so the
    // count of lines keeps pace with the transactions.
    void trafficOffStillAddsEmptyLines() {
        Setup s;
        kit::test::PtyPair line;
        ::setenv("SORK_COM1", line.SlavePath().c_str(), 1);
        WriteFile(s.cfg, record(0, {.port = 0, .baud = 7}, 50, "/f/"));
        s.open();
        s.traffic->OpenLink();
        const std::uint8_t none = 0;
        s.traffic->Transaction(LinkMode::Plain, 0x07, 0, &none, 3, 1);
        s.traffic->Transaction(LinkMode::Plain, 0x07, 0, &none, 3, 1);
        QCOMPARE(s.traffic->TrafficLines(), 2);
        // Two empty lines are joined by a single line break, so the text is "\n" although the
        // count is 2.
        QCOMPARE(s.traffic->TrafficText(), QString("\n"));
    }

    // The window is filled up to kTrafficLines exactly. The next line clears it and is itself
    // dropped, so the count goes to 0 and not to 1; the line after that is the first in the empty
    // window.
    void fullMemoIsEmptiedByTheNextLine() {
        TChanForm traffic;
        for (int i = 0; i < kTrafficLines; ++i) traffic.AddTraffic("#1 > 7  < 0 ");
        QCOMPARE(traffic.TrafficLines(), kTrafficLines);
        // A fresh document already has one empty block, which the first line must fill rather than
        // follow. Otherwise the document would have one block more than there are lines.
        QCOMPARE(traffic.findChild<QPlainTextEdit*>("Memo1")->document()->blockCount(),
                 kTrafficLines);
        traffic.AddTraffic("#1 > 7  < 0 ");
        QCOMPARE(traffic.TrafficLines(), 0);
        QVERIFY(traffic.TrafficText().isEmpty());
        traffic.AddTraffic("next");
        QCOMPARE(traffic.TrafficText(), QString("next"));
    }

    // One click on OK has to do the whole chain: write the record, close the dialog, hand port,
    // line settings and time-out to the channel, and open the device that SORK_COM3 names.
    void choosingCom3WritesAndOpensItAtOnce() {
        Setup s;
        kit::test::PtyPair line;
        ::setenv("SORK_COM3", line.SlavePath().c_str(), 1);
        s.open();
        s.form->show();
        auto* names = s.form->findChild<QComboBox*>("NameBox");
        QCOMPARE(names->count(), 8);
        // The list counts from zero, so entry 2 is COM3. Its text also names the device behind the
        // port.
        QVERIFY(names->itemText(2).startsWith("COM3"));
        QVERIFY(names->itemText(2).contains(QString::fromStdString(line.SlavePath())));
        names->setCurrentIndex(2);
        QTest::mouseClick(s.form->findChild<QPushButton*>("OKButton"), Qt::LeftButton);
        QVERIFY(s.form->isHidden());
        QCOMPARE(ReadFile(s.cfg)[5], '\x02');
        sork::PCI& pci = s.traffic->Channel();
        QVERIFY(pci.IsOpen());
        QCOMPARE(pci.DevicePath(), line.SlavePath());
        QCOMPARE(int(pci.Choice().baud), 7);
        QCOMPARE(int(pci.Choice().parity), 2);
        QCOMPARE(int(pci.Choice().dataBits), 4);
        QCOMPARE(int(pci.Choice().stopBits), 0);
        // Read at the master side, this shows that baud choice 7 reached the device as 9600 and
        // was not merely noted in the channel.
        QCOMPARE(lineSpeed(line), speed_t(B9600));
        QCOMPARE(s.traffic->Master().Timeout(), 2000);
    }

    void storedBaudOpensThePortAtItsRate() {
        Setup s;
        kit::test::PtyPair line;
        ::setenv("SORK_COM2", line.SlavePath().c_str(), 1);
        WriteFile(s.cfg, record(0, {.port = 1, .baud = 9}, 2000, "/f/"));
        s.open();
        // Opens the link from the stored settings without showing the dialog. Port 1 is COM2, and
        // baud choice 9 comes out as 19200 on the line.
        s.form->ApplyLink();
        QVERIFY(s.traffic->Channel().IsOpen());
        QCOMPARE(lineSpeed(line), speed_t(B19200));
    }

    // Time-outs of 100 to 600 000 ms are taken; outside that the dialog stays open, the field
    // says what it takes, and nothing is stored.
    void timeoutText_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("refused");
        QTest::newRow("number then letters") << "1500abc" << 1500 << false;
        QTest::newRow("letters only keep the value") << "abc" << 700 << false;
        QTest::newRow("empty keeps the value") << "" << 700 << false;
        QTest::newRow("leading blanks and sign") << "  +250" << 250 << false;
        QTest::newRow("sign alone") << "-" << 700 << false;
        QTest::newRow("lowest") << "100" << 100 << false;
        QTest::newRow("highest") << "600000" << 600000 << false;
        QTest::newRow("below the lowest") << "99" << 700 << true;
        QTest::newRow("negative") << "  -25" << 700 << true;
        QTest::newRow("zero") << "0" << 700 << true;
        QTest::newRow("above the highest") << "600001" << 700 << true;
        // This number does not fit in 32 bits. It must be refused as too large and not be cut down
        // to some other value first.
        QTest::newRow("beyond 32 bits") << "99999999999" << 700 << true;
    }
    void timeoutText() {
        QFETCH(QString, typed);
        QFETCH(int, stored);
        QFETCH(bool, refused);
        Setup s;
        WriteFile(s.cfg, record(0, {.port = 0, .baud = 7}, 700, "/f/"));
        s.open();
        s.form->show();
        auto* edit = s.form->findChild<QLineEdit*>("TOEdit");
        auto* range = s.form->findChild<QLabel*>("TORangeLabel");
        QCOMPARE(edit->text(), QString("700"));
        QVERIFY(!range->isVisible());
        edit->setText(typed);
        QTest::mouseClick(s.form->findChild<QPushButton*>("OKButton"), Qt::LeftButton);
        QCOMPARE(s.form->Settings().timeoutMs, stored);
        // An accepted value closes the dialog and a refused one leaves it open, so the state of
        // the window has to equal the refused column. The same holds for the remark about the
        // range.
        QCOMPARE(s.form->isVisible(), refused);
        QCOMPARE(range->isVisible(), refused);
        if (refused) {
            // The number is formatted with the Russian locale, whose separator between thousands
            // is a no-break space; a typed blank would not compare equal.
            QCOMPARE(range->text(),
                     "от 100 до " + QLocale(QLocale::Russian).toString(600000) + " мс");
            // Read with the field, whose label it is too.
            QCOMPARE(edit->accessibleDescription(), range->text());
            QCOMPARE(range->buddy(), static_cast<QWidget*>(edit));
            // Typing again takes the remark away; a good time-out then closes the dialog.
            QTest::keyClick(edit, Qt::Key_End);
            // Removing one character is enough, even if the rest is no better: "99" becomes "9",
            // and the remark still goes. The range is checked again on the next OK.
            QTest::keyClick(edit, Qt::Key_Backspace);
            QVERIFY(!range->isVisible());
            QCOMPARE(edit->accessibleDescription(), QString());
            edit->setText("900");
            QTest::mouseClick(s.form->findChild<QPushButton*>("OKButton"), Qt::LeftButton);
            QVERIFY(!s.form->isVisible());
            // In the refused rows the file now holds the corrected value, so the check of the disk
            // below has to expect 900.
            stored = 900;
        }
        const std::string file = ReadFile(s.cfg);
        std::int32_t onDisk = 0;
        // The time-out starts at byte 11, which is not aligned for a 32-bit number, so it is
        // copied out. The copy takes the machine's byte order, which agrees with the record on a
        // little-endian machine.
        std::memcpy(&onDisk, file.data() + 11, 4);
        QCOMPARE(onDisk, stored);
    }

    // Only the extension of the last part of the path is replaced, and where there is none .ini is
    // added. In "/a.cfg/x" the dot belongs to a folder and must be left alone.
    void iniFileStandsBesideTheSettingsFile() {
        QCOMPARE(LinkSettings::IniPath("/a/zemtab.cfg"), std::string("/a/zemtab.ini"));
        QCOMPARE(LinkSettings::IniPath("/a/settings"), std::string("/a/settings.ini"));
        QCOMPARE(LinkSettings::IniPath("/a.cfg/x"), std::string("/a.cfg/x.ini"));
    }

    // The device typed for COM2 is opened on OK, kept in the INI file beside the settings file
    // (which keeps its 275 bytes), and is there again after a restart.
    void theDeviceOfAPortIsChosenAndSurvivesARestart() {
        Setup s;
        kit::test::PtyPair line;
        ::unsetenv("SORK_COM2");
        s.open();
        s.form->show();
        s.form->findChild<QComboBox*>("NameBox")->setCurrentIndex(1);
        auto* device = s.form->findChild<QComboBox*>("DeviceBox");
        QVERIFY(device->isEnabled());
        QCOMPARE(device->currentText(), QString("/dev/ttyS1"));
        device->setEditText(QString::fromStdString(line.SlavePath()));
        QTest::mouseClick(s.form->findChild<QPushButton*>("OKButton"), Qt::LeftButton);
        QVERIFY(s.form->isHidden());
        // The device path has no place in the record, which stores just the number of the port.
        // Its size must therefore not change, whatever device is typed.
        QCOMPARE(ReadFile(s.cfg).size(), std::size_t{275});
        QCOMPARE(ReadFile(s.cfg)[5], '\x01');
        QVERIFY(s.traffic->Channel().IsOpen());
        QCOMPARE(s.traffic->Channel().DevicePath(), line.SlavePath());
        const std::string ini = ReadFile(s.dir / "zemtab.ini");
        QVERIFY2(ini.find("[ports]\nCOM2=" + line.SlavePath()) != std::string::npos, ini.c_str());
        QVERIFY(s.form->findChild<QComboBox*>("NameBox")->itemText(1).contains(
            QString::fromStdString(line.SlavePath())));

        // This is the restart: both objects go, the dialog first, and open() then builds new ones
        // from the two files alone. SORK_COM2 is still unset, so the device can come only from the
        // INI file.
        s.form.reset();
        s.traffic.reset();
        s.open();
        QCOMPARE(s.form->Choices().Chosen(1), line.SlavePath());
        s.form->show();
        QCOMPARE(s.form->findChild<QComboBox*>("NameBox")->currentIndex(), 1);
        QCOMPARE(s.form->findChild<QComboBox*>("DeviceBox")->currentText(),
                 QString::fromStdString(line.SlavePath()));
        s.form->ApplyLink();
        QCOMPARE(s.traffic->Channel().DevicePath(), line.SlavePath());
    }

    // SORK_COMn goes before any choice: the field shows it, takes nothing, and says why.
    void theEnvironmentGoesFirstAndTheDialogSaysSo() {
        Setup s;
        s.open();
        // A choice is made for COM1 while SORK_COM1 is set. It must neither appear in the field
        // nor be the device that ApplyLink() takes.
        s.form->Choices().Choose(0, "/dev/ttyUSB7");
        s.form->show();
        auto* device = s.form->findChild<QComboBox*>("DeviceBox");
        QVERIFY(!device->isEnabled());
        QCOMPARE(device->currentText(), QString::fromStdString(s.spare.SlavePath()));
        auto* note = s.form->findChild<QLabel*>("DeviceNote");
        QVERIFY(note->isVisible());
        QCOMPARE(note->text(), QString("задано в SORK_COM1"));
        s.form->ApplyLink();
        QCOMPARE(s.traffic->Channel().DevicePath(), s.spare.SlavePath());
    }

    // A network address that is none keeps the dialog open with the note saying what one is;
    // a good one is taken as it is.
    void aTypedNetworkAddressIsChecked() {
        Setup s;
        ::unsetenv("SORK_COM1");
        s.open();
        s.form->show();
        auto* device = s.form->findChild<QComboBox*>("DeviceBox");
        // The scheme is a known one but the port is missing, so the text has to be refused as an
        // address and not tried as the name of a device.
        device->setEditText("socket://host-without-port");
        QTest::mouseClick(s.form->findChild<QPushButton*>("OKButton"), Qt::LeftButton);
        QVERIFY(s.form->isVisible());
        QCOMPARE(s.form->findChild<QLabel*>("DeviceNote")->text(),
                 QString("адрес: socket://УЗЕЛ:ПОРТ или rfc2217://УЗЕЛ:ПОРТ"));
        device->setEditText("rfc2217://127.0.0.1:1");
        QTest::mouseClick(s.form->findChild<QPushButton*>("OKButton"), Qt::LeftButton);
        QVERIFY(s.form->isHidden());
        QCOMPARE(s.form->Choices().Chosen(0), std::string("rfc2217://127.0.0.1:1"));
        // Only the path is checked, not whether the channel is open: the test starts no server at
        // that address, and the choice has to be kept all the same.
        QCOMPARE(s.traffic->Channel().DevicePath(), std::string("rfc2217://127.0.0.1:1"));
    }

    // The wait for each byte of an answer: empty is the channel's own (50 ms, 300 ms on a network
    // line); a number in the range is kept in the INI file (never in the 275-byte record), set
    // on the channel, and shown again after a restart; anything else keeps the dialog open with
    // the range below the field.
    void byteWait_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("refused");
        QTest::newRow("empty") << "" << 0 << false;
        QTest::newRow("blanks") << "  " << 0 << false;
        QTest::newRow("a site network") << "500" << 500 << false;
        QTest::newRow("lowest") << "1" << 1 << false;
        QTest::newRow("highest") << "60000" << 60000 << false;
        QTest::newRow("blanks around") << " 120 " << 120 << false;
        QTest::newRow("zero") << "0" << 0 << true;
        QTest::newRow("above the highest") << "60001" << 0 << true;
        QTest::newRow("sign") << "+200" << 0 << true;
        QTest::newRow("letters after") << "200ms" << 0 << true;
        QTest::newRow("letters") << "abc" << 0 << true;
    }
    void byteWait() {
        QFETCH(QString, typed);
        QFETCH(int, stored);
        QFETCH(bool, refused);
        Setup s;
        WriteFile(s.cfg, record(0, {.port = 0, .baud = 7}, 700, "/f/"));
        s.open();
        s.form->show();
        auto* edit = s.form->findChild<QLineEdit*>("ByteWaitEdit");
        auto* range = s.form->findChild<QLabel*>("ByteWaitRangeLabel");
        auto* label = s.form->findChild<QLabel*>("ByteWaitLabel");
        QCOMPARE(label->text(), QString("Ожидание байта, мс"));
        QCOMPARE(label->buddy(), static_cast<QWidget*>(edit));
        QCOMPARE(edit->text(), QString());
        QVERIFY(!range->isVisible());
        const std::string before = ReadFile(s.cfg);
        edit->setText(typed);
        QTest::mouseClick(s.form->findChild<QPushButton*>("OKButton"), Qt::LeftButton);
        QCOMPARE(s.form->isVisible(), refused);
        QCOMPARE(range->isVisible(), refused);
        if (refused) {
            QCOMPARE(range->text(),
                     "от 1 до " + QLocale(QLocale::Russian).toString(60000) + " мс или пусто");
            QCOMPARE(edit->accessibleDescription(), range->text());
            // The refused text has not reached the choices: the wait is still 0, the default.
            QCOMPARE(s.form->Choices().ByteWaitMs(), 0);
            QTest::keyClick(edit, Qt::Key_End);
            QTest::keyClick(edit, Qt::Key_Backspace);
            QVERIFY(!range->isVisible());
            edit->setText("250");
            QTest::mouseClick(s.form->findChild<QPushButton*>("OKButton"), Qt::LeftButton);
            QVERIFY(!s.form->isVisible());
            stored = 250;
        }
        // The record keeps its 275 bytes and its time-out.
        QCOMPARE(ReadFile(s.cfg).size(), std::size_t{275});
        QCOMPARE(ReadFile(s.cfg).substr(11, 4), before.substr(11, 4));
        const std::string ini = ReadFile(s.dir / "zemtab.ini");
        if (stored == 0) {
            // The default is kept by leaving the key out, not by writing a 0, so the file never
            // holds a value that the dialog itself would refuse.
            QVERIFY2(ini.find("ByteWaitMs") == std::string::npos, ini.c_str());
            QCOMPARE(s.traffic->Channel().ByteWait(), std::chrono::milliseconds(50));
            // The default is not fixed when the settings are applied: changing the device from a
            // local line to a network address moves the wait from 50 to 300 ms. A number the user
            // has chosen would be in force instead.
            s.traffic->Channel().SetDevicePath("rfc2217://127.0.0.1:1");
            QCOMPARE(s.traffic->Channel().ByteWait(), std::chrono::milliseconds(300));
        } else {
            // The line break at the end is part of the search; without it a stored 50 would also
            // be found in "ByteWaitMs=500".
            QVERIFY2(ini.find("[link]\nByteWaitMs=" + std::to_string(stored) + "\n") !=
                         std::string::npos,
                     ini.c_str());
            QCOMPARE(s.traffic->Channel().ByteWait(), std::chrono::milliseconds(stored));
        }

        s.form.reset();
        s.traffic.reset();
        s.open();
        QCOMPARE(s.form->Choices().ByteWaitMs(), stored);
        s.form->show();
        QCOMPARE(s.form->findChild<QLineEdit*>("ByteWaitEdit")->text(),
                 stored == 0 ? QString() : QString::number(stored));
        // Loading the choices and setting them on the new channel are separate matters, so the
        // channel is checked only after the stored settings have been applied.
        s.form->ApplyLink();
        if (stored != 0)
            QCOMPARE(s.traffic->Channel().ByteWait(), std::chrono::milliseconds(stored));
    }

    // The INI file is the user's to edit: a byte wait in it that is no number of the range is
    // the default.
    void byteWaitFromAnEditedIniFile_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("taken");
        QTest::newRow("in range") << "75" << 75;
        QTest::newRow("zero") << "0" << 0;
        QTest::newRow("negative") << "-5" << 0;
        QTest::newRow("too long") << "600000" << 0;
        QTest::newRow("words") << "slow" << 0;
    }
    void byteWaitFromAnEditedIniFile() {
        QFETCH(QString, value);
        QFETCH(int, taken);
        Setup s;
        WriteFile(s.dir / "zemtab.ini", "[link]\nByteWaitMs=" + value.toStdString() + "\n");
        s.open();
        QCOMPARE(s.form->Choices().ByteWaitMs(), taken);
        s.form->ApplyLink();
        // A value of 0 must not reach the channel as a wait of no length: it becomes the 50 ms of
        // a local line, since COM1 leads to the spare pseudo-terminal.
        QCOMPARE(s.traffic->Channel().ByteWait(),
                 std::chrono::milliseconds(taken == 0 ? 50 : taken));
    }

    void cancelChangesNothing() {
        Setup s;
        WriteFile(s.cfg, record(0, {.port = 0, .baud = 7}, 700, "/f/"));
        s.open();
        s.form->show();
        // The window has to be active for the focus to be tested, and activation may take a while
        // to arrive, hence the wait on the next line.
        QApplication::setActiveWindow(s.form.get());
        QVERIFY(QTest::qWaitForWindowActive(s.form.get()));
        s.form->findChild<QComboBox*>("NameBox")->setCurrentIndex(5);
        // 5 is below the lowest time-out, so OK would refuse it. Cancelling must close the dialog
        // all the same, without checking the fields.
        s.form->findChild<QLineEdit*>("TOEdit")->setText("5");
        // Moves the focus off the first field. Without this, the later check that NameBox has the
        // focus would also pass if the dialog never set it again.
        s.form->findChild<QLineEdit*>("TOEdit")->setFocus();
        QTest::keyClick(s.form.get(), Qt::Key_Escape);
        QVERIFY(s.form->isHidden());
        QCOMPARE(ReadFile(s.cfg), record(0, {.port = 0, .baud = 7}, 700, "/f/"));
        QCOMPARE(int(s.form->Settings().line.port), 0);
        // Shown again, it shows the stored settings, not what was typed, with the focus on its
        // first field.
        s.form->show();
        QApplication::setActiveWindow(s.form.get());
        QVERIFY(QTest::qWaitForWindowActive(s.form.get()));
        QCOMPARE(QApplication::focusWidget()->objectName(), QString("NameBox"));
        QCOMPARE(s.form->findChild<QComboBox*>("NameBox")->currentIndex(), 0);
        QCOMPARE(s.form->findChild<QLineEdit*>("TOEdit")->text(), QString("700"));
    }
};

// Supplies main() with a QApplication, which the widgets above need before the first of them is
// created, and runs the slots of the class.
QTEST_MAIN(TestSettings)
#include "test_settings.moc"
