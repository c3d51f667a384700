// kordo's application on an 80 x 25 in-memory terminal, in a fresh temporary folder as the
// current folder, with factory settings.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dispatcher/shell/DispatchApp.h"
#include "dispatcher/shell/Environment.h"
#include "tests/support/TempDir.h"
#include "tui/Keys.h"
#include "tui/MemoryTerminal.h"
#include "tui/Screen.h"

namespace kordo::test {

class AppFixture : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_.Path());
        displayMode = dmAuto;
        appPalettes = DefaultPalettes();
        channelIndex = 0;
        reportEnabled = false;
        tui::TScreen::setTerminal(&terminal);
        terminal.onIdleWait = [this] { onIdle(); };
    }
    void TearDown() override {
        app.reset();
        std::filesystem::current_path(previous_);
    }
    void start(std::optional<ShadowSize> shadow = std::nullopt) {
        app = std::make_unique<TDispatchApp>(shadow);
    }
    // Steps to run, one each time a modal loop waits for input. A loop that keeps waiting past
    // the last one has hung: the test fails and the input ends, which ends whatever runs.
    void script(std::vector<std::function<void()>> steps) {
        steps_ = std::move(steps);
        step_ = 0;
        extraWaits_ = 0;
    }
    void onIdle() {
        if (step_ < steps_.size()) {
            steps_[step_++]();
        } else if (++extraWaits_ == 200) {
            ADD_FAILURE() << "the event loop kept waiting past the test's last step";
            terminal.endInput();
        }
    }
    static std::string row(int y, int x = 0, int width = -1) {
        return tui::TScreen::rowText(y, x, width);
    }
    std::string file(const std::string& name) const { return kit::test::ReadFile(dir_ / name); }
    bool exists(const std::string& name) const { return std::filesystem::exists(dir_ / name); }

    tui::TMemoryTerminal terminal{80, 25};
    std::unique_ptr<TDispatchApp> app;

private:
    std::vector<std::function<void()>> steps_;
    kit::test::TempDir dir_;
    std::filesystem::path previous_;
    std::size_t step_ = 0;
    int extraWaits_ = 0;
};

}  // namespace kordo::test
