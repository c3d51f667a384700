// The program's windows built as zemtab builds them, on a scripted prompt, with the settings
// file and the journal in a temporary folder and COM1 on a pseudo-terminal (or the line a test
// gives).
#pragma once

#include <QApplication>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "loader/data/Prompt.h"
#include "loader/ui/CfgForm.h"
#include "loader/ui/ChanForm.h"
#include "loader/ui/EditDlg.h"
#include "loader/ui/EditTabForm.h"
#include "loader/ui/ImportDlg.h"
#include "loader/ui/PrjForm.h"
#include "tests/support/Pty.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TempDir.h"

namespace uitest {

// A settings record: port COM1 at 9600 baud, even parity, 8 data bits, the given time-out and
// traffic flag.
inline std::string SettingsRecord(int timeoutMs, bool showTraffic) {
    std::string r(zemtab::ui::kSettingsSize, '\0');
    const char head[] = {'\xAA', '\x1F', '\x70', '\x0C'};
    r.replace(0, 4, head, 4);
    r[4] = showTraffic ? 1 : 0;
    r[6] = 7;
    r[7] = 2;
    r[8] = 4;
    for (int i = 0; i < 4; ++i)
        r[11 + static_cast<std::size_t>(i)] =
            static_cast<char>(static_cast<std::uint32_t>(timeoutMs) >> (8 * i));
    return r;
}

// The scripted prompt, with a look at the windows each time a message comes up.
struct KitPrompt : zemtab::ScriptedPrompt {
    void Message(const std::string& text) override {
        if (onMessage) onMessage(text);
        ScriptedPrompt::Message(text);
    }
    std::function<void(const std::string&)> onMessage;
};

// What a kit sets in the environment for its windows.
inline constexpr const char* kKitVariables[] = {"ZEMTAB_CONFIG", "ZEMTAB_JOURNAL", "SORK_COM1"};

struct MainWindowKit {
    // device: what COM1 names; empty for a pseudo-terminal of the kit's own with no unit on it.
    explicit MainWindowKit(const std::string& device = {}, int timeoutMs = 100,
                           bool showTraffic = false, bool lockOut = false) {
        for (const char* name : kKitVariables) {
            const char* value = std::getenv(name);
            previous.emplace_back(value != nullptr ? std::optional<std::string>(value)
                                                   : std::nullopt);
        }
        ::setenv("ZEMTAB_CONFIG", (dir / "zemtab.cfg").c_str(), 1);
        ::setenv("ZEMTAB_JOURNAL", (dir / "journal.tsv").c_str(), 1);
        ::setenv("SORK_COM1", device.empty() ? line.SlavePath().c_str() : device.c_str(), 1);
        kit::test::WriteFile(dir / "zemtab.cfg", SettingsRecord(timeoutMs, showTraffic));
        main = std::make_unique<zemtab::ui::TPrjForm>();
        editBox = std::make_unique<zemtab::ui::TEditDlg>();
        editor = std::make_unique<zemtab::ui::TEditTabForm>(*editBox);
        importer = std::make_unique<zemtab::ui::TImportDlg>(*editor, *editBox, main.get());
        traffic = std::make_unique<zemtab::ui::TChanForm>();
        settings =
            std::make_unique<zemtab::ui::TCfgForm>(*traffic, (dir / "zemtab").string(), main.get());
        main->SetWindows(*editor, *editBox, *importer, *traffic, *settings);
        main->show();
        if (!lockOut) Timer1()->stop();
    }
    ~MainWindowKit() {
        // Children of the main window before it.
        settings.reset();
        traffic.reset();
        importer.reset();
        editor.reset();
        editBox.reset();
        main.reset();
        // The variables as they were: a kit made inside another one's life leaves COM1 on the
        // outer kit's line, never on the machine's own port.
        for (std::size_t i = 0; i < previous.size(); ++i) {
            if (previous[i])
                ::setenv(kKitVariables[i], previous[i]->c_str(), 1);
            else
                ::unsetenv(kKitVariables[i]);
        }
    }
    MainWindowKit(const MainWindowKit&) = delete;
    MainWindowKit& operator=(const MainWindowKit&) = delete;

    QTimer* Timer1() const { return main->findChild<QTimer*>("Timer1"); }
    // Runs a menu or toolbar command as a click would.
    void Trigger(const char* action) const {
        QAction* a = main->findChild<QAction*>(action);
        if (a != nullptr) a->trigger();
    }
    bool Enabled(const char* action) const {
        QAction* a = main->findChild<QAction*>(action);
        return a != nullptr && a->isEnabled();
    }
    // Waits out the lock-out of the last unit operation.
    void EndLockOut() const { Timer1()->stop(); }

    std::vector<std::optional<std::string>> previous;  // of kKitVariables, in their order
    kit::test::TempDir dir;
    kit::test::PtyPair line;
    KitPrompt prompt;
    zemtab::PromptGuard guard{prompt};
    std::unique_ptr<zemtab::ui::TPrjForm> main;
    std::unique_ptr<zemtab::ui::TEditDlg> editBox;
    std::unique_ptr<zemtab::ui::TEditTabForm> editor;
    std::unique_ptr<zemtab::ui::TImportDlg> importer;
    std::unique_ptr<zemtab::ui::TChanForm> traffic;
    std::unique_ptr<zemtab::ui::TCfgForm> settings;
};

}  // namespace uitest
