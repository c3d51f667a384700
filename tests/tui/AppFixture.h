// An application on the memory terminal, so views run on the in-memory screen without a terminal.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tui/MemoryTerminal.h"
#include "tui/Tui.h"

namespace kit::test {

class AppFixture : public ::testing::Test {
protected:
    void SetUp() override {
        tui::TScreen::setTerminal(&terminal);
        tui::TScreen::setVideoMode(tui::smCO80);
        // A modal loop that waits this often with nothing to do has hung: the test fails, and
        // the input ends, which ends whatever runs.
        terminal.onIdleWait = [this] {
            if (++idleWaits == 200) {
                ADD_FAILURE() << "the event loop waited without input";
                terminal.endInput();
            }
        };
        app = std::make_unique<tui::TApplication>();
    }
    void TearDown() override {
        app.reset();
        tui::TScreen::setTerminal(nullptr);
    }

    void terminalResize(int width, int height) {
        terminal.resize(width, height);
        app->screenSizeChanged();
    }
    // Row y of the in-memory screen.
    static std::string row(int y) { return tui::TScreen::rowText(y); }
    static std::string text(int x, int y, int width) { return tui::TScreen::rowText(y, x, width); }
    static tui::uchar attr(int x, int y) { return tui::TScreen::attrAt(x, y); }

    tui::TMemoryTerminal terminal{80, 25};
    std::unique_ptr<tui::TApplication> app;
    int idleWaits = 0;
};

}  // namespace kit::test
