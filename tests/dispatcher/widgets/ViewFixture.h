// A toolkit application on an 80 x 25 in-memory terminal, for view tests: keys for modal loops
// are queued on the terminal before the loop runs.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tui/Application.h"
#include "tui/DeskTop.h"
#include "tui/Keys.h"
#include "tui/MemoryTerminal.h"
#include "tui/Screen.h"

namespace kordo::test {

class ViewFixture : public ::testing::Test {
protected:
    void SetUp() override {
        tui::TScreen::setTerminal(&terminal);
        // A modal loop that has run out of queued keys is ended with Esc rather than left
        // spinning.
        terminal.onIdleWait = [this] {
            if (++idleWaits > 200) terminal.pushKey(tui::kbEsc);
        };
        app = std::make_unique<tui::TApplication>();
    }
    void TearDown() override { app.reset(); }

    // The text of a screen row from column x, width columns.
    static std::string screenText(int y, int x, int width) {
        return tui::TScreen::rowText(y, x, width);
    }
    void key(tui::TView* target, tui::ushort keyCode) {
        tui::TEvent e = tui::TEvent::key(keyCode);
        target->handleEvent(e);
    }

    tui::TMemoryTerminal terminal{80, 25};
    int idleWaits = 0;
    std::unique_ptr<tui::TApplication> app;
};

}  // namespace kordo::test
