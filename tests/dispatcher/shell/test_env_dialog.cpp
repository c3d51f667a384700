/*
 * Drives the environment dialog on the in-memory terminal and checks what each field does to the
 * settings it edits. Some tests queue keys and let RunEnvironment run the dialog modally until Esc
 * closes it. Others insert a TEnvDialog into the desktop and call fieldChanged directly, so one
 * field's effect shows without a modal loop. The results are read from process-wide state such as
 * channelIndex, displayMode and TView::shadowSize, and from the kordo.env written in the temporary
 * folder.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "AppFixture.h"
#include "dispatcher/shell/EnvDialog.h"
#include "tui/Button.h"
#include "tui/ColorDialog.h"
#include "tui/DeskTop.h"
#include "tui/Frame.h"
#include "tui/StaticText.h"

namespace kordo {
namespace {

class EnvDialog : public test::AppFixture {};

// Pins the geometry, the captions, the texts taken from the settings and the focus order, which
// the key counts in the later tests rely on.
TEST_F(EnvDialog, LayoutFocusAndTabOrder) {
    start();
    // Set before the dialog is built, so that its fields show it: index 3 reads COM4, one more
    // than the index.
    channelIndex = 3;
    auto* d = new TEnvDialog();
    app->deskTop->insert(d);
    // Grids from (3, 3) to (29, 10) and the button at (8, 12)-(20, 14), with margins of 3.
    EXPECT_EQ(d->size, (tui::TPoint{32, 17}));
    // (80 - 32) / 2 = 24 and (23 - 17) / 2 = 3.
    EXPECT_EQ(d->origin, (tui::TPoint{24, 3}));  // centred on the 80 x 23 desktop
    EXPECT_EQ(d->frame->size, d->size);
    EXPECT_EQ(d->title, "Environment");
    EXPECT_EQ(d->display->getBounds(), tui::TRect(18, 3, 29, 4));
    EXPECT_EQ(d->colors->getBounds(), tui::TRect(18, 4, 29, 5));
    EXPECT_EQ(d->shadow->getBounds(), tui::TRect(18, 5, 29, 6));
    EXPECT_EQ(d->communication->getBounds(), tui::TRect(18, 7, 29, 8));
    EXPECT_EQ(d->exchangeWindow->getBounds(), tui::TRect(18, 8, 29, 9));
    EXPECT_EQ(d->report->getBounds(), tui::TRect(18, 9, 29, 10));
    EXPECT_STREQ(d->communication->text(), "COM4");
    EXPECT_STREQ(d->display->text(), "Auto");
    EXPECT_STREQ(d->exchangeWindow->text(), "нет");
    EXPECT_EQ(d->current, d->display);
    EXPECT_EQ(d->growMode, tui::gfGrowAll);

    std::vector<std::string> statics;
    tui::TButton* ok = nullptr;
    for (tui::TView* v : d->subViews()) {
        if (auto* s = dynamic_cast<tui::TStaticText*>(v)) statics.push_back(s->text);
        if (auto* b = dynamic_cast<tui::TButton*>(v)) ok = b;
    }
    // The vectors are compared in order, so this also fixes the sequence in which subViews returns
    // the captions.
    EXPECT_EQ(statics,
              (std::vector<std::string>{"Display", "Communication", "Окно  Сорк", "Отчет Сорк"}));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->title, "O~K~");
    EXPECT_EQ(ok->getBounds(), tui::TRect(8, 12, 20, 14));

    // Tab walks the rows in the order of the table.
    const std::vector<tui::TView*> order = {
        d->colors, d->shadow, d->communication, d->exchangeWindow, d->report, ok, d->display};
    // Focus starts on display, so seven steps pass the six others and come back round to it.
    for (tui::TView* want : order) {
        d->selectNext(false);
        EXPECT_EQ(d->current, want);
    }
}

TEST_F(EnvDialog, ChoosingComThreeAndEscSavesTheFile) {
    start();
    // Down to the COM field, open its list, two down to COM3, accept, then Esc ends as OK.
    for (int i = 0; i < 3; ++i) terminal.pushKey(tui::kbDown);
    terminal.pushKey(tui::kbEnter);
    terminal.pushKey(tui::kbDown);
    terminal.pushKey(tui::kbDown);
    terminal.pushKey(tui::kbEnter);
    terminal.pushKey(tui::kbEsc);
    // RunEnvironment returns once the dialog has closed, so the whole key sequence is queued
    // first. The list opens at COM1, index 0, and two steps down give index 2.
    RunEnvironment();
    EXPECT_EQ(channelIndex, 2);
    const std::string b = file("kordo.env");
    // An assertion rather than an expectation, because the offsets below need the full record:
    // substr throws when its start lies past the end.
    ASSERT_EQ(b.size(), 221u);
    EXPECT_EQ(b.substr(219, 2), std::string("\x02\x00", 2));
    EXPECT_EQ(b.substr(0, 2), std::string("\x00\x00", 2));
    EXPECT_EQ(b.substr(215, 4), std::string("\x02\x00\x01\x00", 4));  // 2 by 1 on colour
}

// Five steps down from display pass colors, shadow, communication and exchangeWindow and land on
// report. The second run proves that a newly built dialog reads the switch back, and that closing
// it untouched leaves it on.
TEST_F(EnvDialog, ReportSwitchIsKeptForTheRun) {
    start();
    // Down to the report toggle, flip it, close.
    for (int i = 0; i < 5; ++i) terminal.pushKey(tui::kbDown);
    terminal.pushKey(tui::kbEnter);
    terminal.pushKey(tui::kbEsc);
    RunEnvironment();
    EXPECT_TRUE(reportEnabled);
    TEnvDialog* shown = nullptr;
    script({[&] {
        shown = dynamic_cast<TEnvDialog*>(app->deskTop->current);
        // A failed assertion leaves just this lambda, without queuing Esc. The fixture then ends
        // the input after 200 further waits, so the run still finishes.
        ASSERT_NE(shown, nullptr);
        EXPECT_STREQ(shown->report->text(), "есть");
        terminal.pushKey(tui::kbEsc);
    }});
    RunEnvironment();
    EXPECT_TRUE(reportEnabled);
}

TEST_F(EnvDialog, ShadowTogglesBetweenTwoByOneAndNone) {
    start();
    auto* d = new TEnvDialog();
    app->deskTop->insert(d);
    tui::TView::shadowSize = {2, 1};
    d->fieldChanged(fidShadow);
    EXPECT_EQ(tui::TView::shadowSize, (tui::TPoint{0, 0}));
    d->fieldChanged(fidShadow);
    EXPECT_EQ(tui::TView::shadowSize, (tui::TPoint{2, 1}));
    // A shadow of another size counts as on: it toggles to none, not to 2 by 1.
    tui::TView::shadowSize = {1, 1};
    d->fieldChanged(fidShadow);
    EXPECT_EQ(tui::TView::shadowSize, (tui::TPoint{0, 0}));
}

TEST_F(EnvDialog, DisplayModeSwitchesOnlyOnAChange) {
    start();
    auto* d = new TEnvDialog();
    app->deskTop->insert(d);
    const tui::ushort before = tui::TScreen::screenMode;
    // No shadow differs from the 2 by 1 that a mode switch puts in place, so an unwanted switch to
    // the stored mode would show up here.
    tui::TView::shadowSize = {0, 0};
    d->fieldChanged(fidDisplay);  // "Auto" is what is stored: nothing happens
    EXPECT_EQ(tui::TScreen::screenMode, before);
    EXPECT_EQ(tui::TView::shadowSize, (tui::TPoint{0, 0}));

    // The test sets the field and then calls fieldChanged itself, playing the part of a user's
    // choice.
    d->display->setValue(dmLapTop);
    d->fieldChanged(fidDisplay);
    EXPECT_EQ(displayMode, dmLapTop);
    // The mask compares the low byte alone, so flags in the high byte of screenMode do not matter.
    EXPECT_EQ(tui::TScreen::screenMode & 0xFF, tui::smMono);
    EXPECT_EQ(tui::TProgram::appPalette, tui::apMonochrome);

    d->display->setValue(dmBlackWhite);
    d->fieldChanged(fidDisplay);
    EXPECT_EQ(tui::TProgram::appPalette, tui::apBlackWhite);
    EXPECT_EQ(tui::TView::shadowSize, (tui::TPoint{2, 1}));  // the new mode's default

    d->display->setValue(dmAuto);
    d->fieldChanged(fidDisplay);
    EXPECT_EQ(displayMode, dmAuto);
    EXPECT_EQ(tui::TScreen::screenMode & 0xFF, tui::smCO80);
}

TEST_F(EnvDialog, ColoursConfirmedChangeThePaletteAndCancelKeepsIt) {
    start();
    auto* d = new TEnvDialog();
    app->deskTop->insert(d);
    // A copy, so it keeps the old colours while the dialog changes the live palette.
    const TAppPalette before = CurrentAppPalette();

    script({[&] { terminal.pushKey(tui::kbEsc); }});
    d->fieldChanged(fidColors);
    EXPECT_EQ(CurrentAppPalette(), before);

    std::vector<std::string> groups;
    script({[&] {
        auto* colors = dynamic_cast<tui::TColorDialog*>(app->deskTop->current);
        ASSERT_NE(colors, nullptr);
        for (tui::TColorGroup* g = colors->groups; g != nullptr; g = g->next) {
            groups.push_back(g->name);
        }
        // The dialog's palette counts entries from 1 and the stored one from 0, so pal[2] matches
        // before[1]. The checks after the dialog closes use the same shift.
        EXPECT_EQ(colors->pal[2], before[1]);  // loaded with the current palette
        colors->pal[2] = 0x4E;                 // as the selectors would set it
        tui::TEvent ok = tui::TEvent::command(tui::cmOK);
        // The posted command closes the colour dialog as confirmed, without moving the focus to
        // its button.
        app->putEvent(ok);
    }});
    d->fieldChanged(fidColors);
    EXPECT_EQ(CurrentAppPalette()[1], 0x4E);
    EXPECT_EQ(app->getPalette()[2], 0x4E);
    EXPECT_EQ(groups.size(), 14u);
    EXPECT_EQ(groups.front(), "Desktop");
    EXPECT_EQ(groups.back(), "Blue windows");

    // Saved and loaded again at the next start.
    saveEnvironment({2, 1});
    // Back to factory colours, so 0x4E can come only from the file just saved.
    appPalettes = DefaultPalettes();
    loadEnvironment(-1);
    EXPECT_EQ(CurrentAppPalette()[1], 0x4E);
}

TEST(ColorGroups, ItemsEditTheirPaletteEntries) {
    tui::TColorGroup* groups = EnvironmentColorGroups();
    int items = 0;
    int errorView = 0;
    for (tui::TColorGroup* g = groups; g != nullptr; g = g->next) {
        for (tui::TColorItem* i = g->items; i != nullptr; i = i->next) {
            ++items;
            // Keeps the index of the last item in the group, should it hold more than one.
            if (g->name == "Error View") errorView = i->index;
        }
    }
    EXPECT_EQ(items, 45);
    EXPECT_EQ(errorView, 63);
    while (groups != nullptr) delete std::exchange(groups, groups->next);
}

}  // namespace
}  // namespace kordo
