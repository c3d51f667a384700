// A toolkit application on an 80 x 25 in-memory terminal, for view tests: keys for modal loops
// are queued on the terminal before the loop runs, and must end them.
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
        // A modal loop that keeps waiting after its queued keys are used up has hung: the test
        // fails, and the input ends so that whatever runs ends too.
        terminal.onIdleWait = [this] {
            if (++idleWaits == 200) {
                ADD_FAILURE() << "the event loop kept waiting for input the test did not give";
                terminal.endInput();
            }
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
