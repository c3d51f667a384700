#include <gtest/gtest.h>

#include <utility>

#include <chrono>
#include <string>
#include <thread>

#include "AppFixture.h"
#include "dispatcher/shell/Gadgets.h"
#include "dispatcher/shell/HeapFigures.h"
#include "tui/DeskTop.h"
#include "tui/Dialog.h"
#include "tui/MenuBar.h"
#include "tui/MsgBox.h"

namespace kordo {
namespace {

class DispatchApp : public test::AppFixture {};

TEST_F(DispatchApp, MenuBarAndGadgetsTakeTheirPlaces) {
    start();
    app->clockGadget->timeSource = [] { return std::string("12:34:56"); };
    app->heapGadget->totalSource = [] { return std::int64_t{123456}; };
    app->idle();
    EXPECT_EQ(app->clockGadget->getBounds(), tui::TRect(71, 0, 80, 1));
    EXPECT_EQ(app->heapGadget->getBounds(), tui::TRect(67, 24, 80, 25));
    EXPECT_NE(row(0).find("Cервис"), std::string::npos);
    EXPECT_NE(row(0).find("Oпции"), std::string::npos);
    EXPECT_EQ(row(0, 71, 9), "12:34:56 ");
    EXPECT_EQ(row(24, 67, 13), "      123456 ");
    EXPECT_NE(row(24).find("Alt-X"), std::string::npos);
    // Both gadgets draw in the menu bar's normal colour.
    EXPECT_EQ(tui::TScreen::attrAt(71, 0), appPalettes[0][1]);
    EXPECT_EQ(tui::TScreen::attrAt(67, 24), appPalettes[0][1]);
}

TEST_F(DispatchApp, ATerminalSmallerThanTheScreenIsNamedOnTheStatusLine) {
    start();
    app->heapGadget->totalSource = [] { return std::int64_t{123456}; };
    app->idle();
    EXPECT_EQ(row(24).find("80×25"), std::string::npos);
    for (const auto& [w, h] : {std::pair{50, 25}, std::pair{80, 24}}) {
        terminal.resize(w, h);
        app->screenSizeChanged();
        app->idle();
        // The heap figure makes room for the hint.
        EXPECT_EQ(row(h - 1), " Alt-X Exit │ Нужен терминал не меньше 80×25" +
                                  std::string(static_cast<std::size_t>(w - 44), ' '))
            << w << "x" << h;
    }
    terminal.resize(80, 25);
    app->screenSizeChanged();
    app->idle();
    EXPECT_EQ(row(24, 67, 13), "      123456 ");
    EXPECT_EQ(row(24).find("80×25"), std::string::npos);
}

TEST_F(DispatchApp, HeapGadgetShowsTheFailureTexts) {
    start();
    app->heapGadget->totalSource = [] { return kHeapCorrupt; };
    app->heapGadget->update();
    EXPECT_EQ(row(24, 67, 12), "Heap corrupt");
    EXPECT_EQ(app->heapGadget->newTotal, -2);
    app->heapGadget->totalSource = [] { return kHeapMissing; };
    app->heapGadget->update();
    EXPECT_EQ(row(24, 67, 12), "     No heap");
}

TEST(HeapFigures, TotalIsPositive) {
    EXPECT_GT(HeapTotal(), 0);
    EXPECT_EQ(HeapText(42), "          42");
}

TEST_F(DispatchApp, ClockRedrawsOnlyWhenItsTextChanges) {
    start();
    static int calls = 0;
    static std::string now = "10:00:00";
    app->clockGadget->timeSource = [] {
        ++calls;
        return now;
    };
    app->clockGadget->update();
    tui::TScreen::cell(71, 0).ch = U'#';  // a redraw would put the time back
    app->clockGadget->update();
    EXPECT_EQ(row(0, 71, 1), "#");
    now = "10:00:01";
    app->clockGadget->update();
    EXPECT_EQ(row(0, 71, 8), "10:00:01");
}

TEST_F(DispatchApp, IdleOpensTheServiceMenuOnlyOnAnEmptyDesktop) {
    start();
    tui::TEvent e;
    app->idle();
    ASSERT_TRUE(app->eventAvail());
    app->getEvent(e);
    EXPECT_EQ(e.what, tui::evKeyDown);
    EXPECT_EQ(e.keyDown.keyCode, tui::kbAltC);

    outsideEvent = 0;  // inside the event handler (a menu or a modal window runs)
    app->idle();
    EXPECT_FALSE(app->eventAvail());
    outsideEvent = 1;

    auto* window = new tui::TDialog(tui::TRect(5, 5, 30, 12), "Window");
    app->deskTop->insert(window);
    app->idle();
    EXPECT_FALSE(app->eventAvail());
}

// Counts its runs.
struct CountingTask : TTickTask {
    void tick() override { ++runs; }
    int runs = 0;
};

TEST_F(DispatchApp, IdleRunsTheTickTasksOncePerTickAlsoInsideAModalLoop) {
    start();
    CountingTask task;
    ASSERT_EQ(registerTickTask(&task), 1);

    // However often the idle routine runs, the task runs at most once per tick that passed.
    const std::int32_t first = TickCount();
    for (int i = 0; i < 1000; ++i) app->idle();
    EXPECT_LE(task.runs, TickCount() - first + 1);

    // A modal loop (a message box here, the server window in use) runs the same idle routine:
    // each tick that passes while it waits for a key runs the task.
    const int before = task.runs;
    int during = -1;
    const auto tickPasses = [] {
        std::this_thread::sleep_for(std::chrono::milliseconds(kTickMs + 15));
    };
    script({tickPasses, tickPasses, tickPasses, [&] {
                during = task.runs - before;
                terminal.pushKey(tui::kbEnter);
            }});
    tui::messageBox("Box", tui::mfInformation | tui::mfOKButton);
    unregisterTickTask(&task);
    EXPECT_GE(during, 3);
}

TEST_F(DispatchApp, PaletteFollowsTheSettings) {
    start();
    appPalettes[tui::TProgram::appPalette][0] = 0x5A;
    EXPECT_EQ(app->getPalette()[1], 0x5A);
    EXPECT_EQ(app->getPalette().size(), 71);
}

TEST_F(DispatchApp, StoredDisplayModeSwitchesTheScreenAtStart) {
    displayMode = dmLapTop;
    appPalettes[2][0] = 0x0F;
    start(ShadowSize{1, 1});
    EXPECT_EQ(tui::TScreen::screenMode & 0xFF, tui::smMono);
    EXPECT_EQ(tui::TProgram::appPalette, tui::apMonochrome);
    EXPECT_EQ(app->getPalette()[1], 0x0F);
    EXPECT_EQ(tui::TView::shadowSize, (tui::TPoint{1, 1}));  // the file's, not the mode's
}

TEST_F(DispatchApp, StoredShadowReplacesTheToolkitsOwn) {
    start(ShadowSize{0, 0});
    EXPECT_EQ(tui::TView::shadowSize, (tui::TPoint{0, 0}));
    app.reset();
    start(ShadowSize{-3, 1});  // a negative size from the file casts no shadow
    EXPECT_EQ(tui::TView::shadowSize, (tui::TPoint{0, 1}));
    app.reset();
    start(ShadowSize{32767, 32767});  // a huge one falls off the screen and harms nothing
    EXPECT_EQ(tui::TView::shadowSize, (tui::TPoint{32767, 32767}));
    auto* window = new tui::TDialog(tui::TRect(5, 5, 30, 12), "Window");
    app->deskTop->insert(window);
    app->redraw();
    EXPECT_EQ(tui::TScreen::attrAt(31, 12), tui::TScreen::attrAt(40, 12));
}

TEST_F(DispatchApp, OutOfMemoryShowsTheToolkitsErrorBox) {
    start();
    std::string shown;
    script({[&] {
        for (int y = 0; y < 25; ++y) shown += row(y) + "\n";
        terminal.pushKey(tui::kbEnter);
    }});
    app->outOfMemory();
    EXPECT_NE(shown.find("Not enough memory available"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Error"), std::string::npos) << shown;
}

TEST_F(DispatchApp, WaitMouseReleaseDrainsMouseEventsAndKeepsKeys) {
    start();
    terminal.setMouse(true);
    terminal.pushMouse(tui::evMouseMove, 3, 3, tui::mbLeftButton);
    terminal.pushKey(tui::keyCodeOf('a'), U'a');
    terminal.pushMouse(tui::evMouseUp, 3, 3, 0);
    terminal.pushMouse(tui::evMouseDown, 9, 9);
    waitMouseRelease();
    tui::TEvent e;
    app->getEvent(e);
    EXPECT_EQ(e.what, tui::evKeyDown);
    EXPECT_EQ(e.keyDown.ch, U'a');
    app->getEvent(e);
    EXPECT_EQ(e.what, tui::evMouseDown);  // after the release: left for the next view

    // The button went down with the last event and no release ever comes: the wait still ends.
    // It is a wait of its own time, not a modal loop, so it runs without the hang guard.
    terminal.onIdleWait = nullptr;
    waitMouseRelease();
}

}  // namespace
}  // namespace kordo
