// The client and server commands: each builds its window beside the exchange window on the
// channel's port, runs it modally and destroys both; the server answers a request as soon as it
// arrives, and the exchange window takes the report switch of the environment.
#include <gtest/gtest.h>
#include <poll.h>

#include <cstdlib>
#include <string>

#include "AppFixture.h"
#include "dispatcher/link/EmulatorWindow.h"
#include "dispatcher/widgets/TickTask.h"
#include "tests/support/Pty.h"
#include "tui/DeskTop.h"
#include "tui/EventQueue.h"

namespace kordo {
namespace {

class LinkModes : public test::AppFixture {
protected:
    void SetUp() override {
        test::AppFixture::SetUp();
        channelIndex = 2;
        setenv("SORK_COM3", pty.SlavePath().c_str(), 1);
    }
    void TearDown() override {
        unsetenv("SORK_COM3");
        test::AppFixture::TearDown();
    }
    // Writes the master's bytes and waits until the server's line has them, so that the next
    // idle pass finds them there.
    void request(const std::vector<std::uint8_t>& bytes) {
        pty.Write(bytes);
        pollfd p{tui::TEventQueue::wakeDescriptor(), POLLIN, 0};
        ASSERT_EQ(poll(&p, 1, 5000), 1);
    }
    std::string screen() const {
        std::string s;
        for (int y = 0; y < 25; ++y) s += row(y) + "\n";
        return s;
    }

    kit::test::PtyPair pty;
};

TEST_F(LinkModes, ClientRunsBesideTheExchangeWindowAndBothGo) {
    start();
    std::string shown;
    int views = -1;
    script({[&] {
        shown = screen();
        views = static_cast<int>(app->deskTop->subViews().size());
        terminal.pushKey(tui::kbEsc);
    }});
    tui::TEvent e = tui::TEvent::command(cmPollDevice);
    app->handleEvent(e);
    EXPECT_EQ(e.what, tui::evNothing);
    EXPECT_NE(shown.find("Клиент"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Диспетчер связи \"Сорк\""), std::string::npos) << shown;
    EXPECT_NE(shown.find("Ожидание команды пользователя"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("построен"), std::string::npos) << shown;
    const int before = static_cast<int>(app->deskTop->subViews().size());
    EXPECT_EQ(views, before + 2);  // both windows stood on the desktop, and both are gone
    EXPECT_EQ(outsideEvent, 1);
}

TEST_F(LinkModes, ServerAnswersARequestAtOnceAndReportsIt) {
    reportEnabled = true;
    start();
    std::string shown;
    std::vector<std::uint8_t> answer;
    int tasks = -1;
    script({[&] {
                tasks = tickTasks.count;
                request({0x14});
            },
            // The idle pass after the byte arrived has handled it, long before the next tick.
            [&] {
                answer = pty.Drain(20);
                shown = screen();
                terminal.pushKey(tui::kbEsc);
            }});
    tui::TEvent e = tui::TEvent::command(cmEmulateDevice);
    app->handleEvent(e);
    EXPECT_EQ(tasks, 1);
    EXPECT_EQ(tickTasks.count, 0);  // the task left the list with its window
    EXPECT_EQ(tui::TEventQueue::wakeDescriptor(), -1);
    EXPECT_EQ(answer, (std::vector<std::uint8_t>{0x00, 0xE0}));
    EXPECT_NE(shown.find(" Состояние(кан.0)  ->  Данные готовы"), std::string::npos) << shown;
    EXPECT_EQ(file("sork.rep"), "> 14\n  00 E0\n");
}

TEST_F(LinkModes, WithoutTheReportSwitchNoReportIsWritten) {
    start();
    script({[&] { request({0x10}); }, [&] { terminal.pushKey(tui::kbEsc); }});
    tui::TEvent e = tui::TEvent::command(cmEmulateDevice);
    app->handleEvent(e);
    EXPECT_EQ(pty.Drain(20), (std::vector<std::uint8_t>{0x00, 0x5A}));
    EXPECT_FALSE(exists("sork.rep"));
}

TEST_F(LinkModes, TheServersModelStaysAsTheOperatorLeftItForTheRun) {
    start();
    auto serverWindow = [&] { return dynamic_cast<TEmulatorWindow*>(app->deskTop->current); };
    double shownLevel = 0;
    script({[&] {
        TEmulatorWindow* w = serverWindow();
        ASSERT_NE(w, nullptr);
        w->valueFields[0]->setValue(1234.5);
        w->fieldChanged(TEmulatorWindow::fidData);
        w->unitReadyField->setValue(0);
        terminal.pushKey(tui::kbEsc);
    }});
    tui::TEvent e = tui::TEvent::command(cmEmulateDevice);
    app->handleEvent(e);
    script({[&] {
                TEmulatorWindow* w = serverWindow();
                ASSERT_NE(w, nullptr);
                shownLevel = w->valueFields[0]->value();
                EXPECT_EQ(w->unitReadyField->value(), 0);  // stored when the window closed
                EXPECT_EQ(w->readyField->value(), 0);
                request({0x20});
            },
            [&] { terminal.pushKey(tui::kbEsc); }});
    e = tui::TEvent::command(cmEmulateDevice);
    app->handleEvent(e);
    EXPECT_DOUBLE_EQ(shownLevel, 1234.5);
    EXPECT_EQ(pty.Drain(20), std::vector<std::uint8_t>{0x04});  // the unit is not ready
    EXPECT_DOUBLE_EQ(app->deviceModel.channels[0].level.value, 1234.5);
}

}  // namespace
}  // namespace kordo
