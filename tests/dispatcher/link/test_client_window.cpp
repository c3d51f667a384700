// The client window as the operator drives it with keys, over a pseudo-terminal whose far end
// answers as a level-gauge system.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dispatcher/link/ClientExchange.h"
#include "dispatcher/link/ClientWindow.h"
#include "tests/dispatcher/widgets/ViewFixture.h"
#include "tests/support/Pty.h"
#include "tests/support/ScriptedPeer.h"
#include "tui/Keys.h"

namespace kordo {
namespace {

using Line = std::vector<std::uint8_t>;

// Each test gets its own pseudo-terminal: the exchange opens the slave end, and the test or a
// scripted peer plays the system on the other. SetUp puts only the exchange on the desktop; the
// window stays off it until a test inserts or runs it.
class ClientWindow : public test::ViewFixture {
protected:
    void SetUp() override {
        // The base comes first because the desktop used below belongs to its app.
        test::ViewFixture::SetUp();
        exchange = new TClientExchange(0, 500, pty.SlavePath());
        app->deskTop->insert(exchange);
        window = new TClientWindow(*exchange);
    }
    void TearDown() override {
        // The window was built on a reference to the exchange, so it goes before the base takes
        // its part down.
        delete window;
        test::ViewFixture::TearDown();
    }
    // Runs the window modally on the desktop with the queued keys, then Esc.
    void run(const std::vector<tui::ushort>& keys) {
        // All keys are queued before execView, which returns only when the modal window ends; the
        // Esc queued last ends it.
        for (const tui::ushort k : keys) terminal.pushKey(k);
        terminal.pushKey(tui::kbEsc);
        app->deskTop->execView(window);
    }
    // Cuts only trailing blanks, so the expected texts can leave out the empty cells after a label
    // while leading blanks still count.
    static std::string trimmed(std::string s) {
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }
    // A row of the window from its column x, as the screen showed it.
    std::string windowText(int y, int x, int width) const {
        // The screen is read by row and then column, hence y before x.
        const tui::TPoint g = window->makeGlobal({x, y});
        return trimmed(screenText(g.y, g.x, width));
    }

    // Built before SetUp asks for its path and destroyed after TearDown, so the line outlasts the
    // window.
    kit::test::PtyPair pty;
    TClientExchange* exchange = nullptr;
    TClientWindow* window = nullptr;
};

TEST_F(ClientWindow, LaysOutItsControlsAndStartsOnTheChannel) {
    app->deskTop->insert(window);
    window->drawView();
    EXPECT_EQ(window->size, (tui::TPoint{72, 8}));
    EXPECT_EQ(window->origin.x, 4);  // centred on the 80-column desktop
    EXPECT_LE(window->origin.y + window->size.y, exchange->origin.y);  // above the exchange rows
    EXPECT_EQ(windowText(0, 33, 6), "Клиент");
    EXPECT_EQ(windowText(2, 2, 20), "Канал    1");
    EXPECT_EQ(windowText(3, 2, 38), "Команда  Проверка связи");
    EXPECT_EQ(windowText(3, 41, 12), "  ПУСК (Ins)");
    EXPECT_EQ(windowText(5, 2, 69), "Ответ:   ??");
    EXPECT_EQ(window->current, window->channelField);
    // Taken off again so that TearDown deletes a window the desktop no longer holds.
    app->deskTop->remove(window);
}

// The command byte is the level code plus the channel index: 0x20 + 2 = 0x22. In the reply 0x3D
// and 0x02, low byte first, make 573, and 0x08 gives the tenths; the checksum is the XOR of the
// three, 0x37.
TEST_F(ClientWindow, InsWithLevelOnChannelThreeSendsTheLevelRequestOfChannelIndexTwo) {
    // 573.8 on the line: status, three data bytes, checksum.
    kit::test::ScriptedPeer peer(pty, {{1, {0x00, 0x3D, 0x02, 0x08, 0x3D ^ 0x02 ^ 0x08}}});
    run({tui::kbEnter, tui::kbDown, tui::kbDown, tui::kbEnter,               // channel "3"
         tui::kbDown,                                                        // to the command field
         tui::kbEnter, tui::kbDown, tui::kbDown, tui::kbDown, tui::kbEnter,  // "Уровень"
         tui::kbIns});
    EXPECT_EQ(peer.Join(), Line{0x22});
    EXPECT_EQ(window->channel, 2);
    EXPECT_STREQ(window->answerField->text(), "573.8 мм");
    EXPECT_FLOAT_EQ(window->model.channels[2].level, 573.8F);
}

// Had the second fieldChanged reset the channel, 0x80 would go out instead of 0x80 + 4 = 0x84.
TEST_F(ClientWindow, ChangingTheCommandAloneKeepsTheChosenChannel) {
    window->channelField->setValue(4);
    window->fieldChanged(TClientWindow::fidChannel);
    window->commandField->setValue(0x80);
    window->fieldChanged(TClientWindow::fidCommand);
    kit::test::ScriptedPeer peer(pty, {{1, {0x00, 0x70, 0x11, 0x10, 0x70 ^ 0x11 ^ 0x10}}});
    run({tui::kbIns});
    EXPECT_EQ(peer.Join(), Line{0x84});
    EXPECT_STREQ(window->answerField->text(), "70000 литр");
}

// Status 0 makes the exchange itself a success, so the status row reports ready data while the
// answer field judges the data byte. A single data byte carries no checksum.
TEST_F(ClientWindow, WrongLinkByteShowsNoLinkWhileTheStatusIsReady) {
    kit::test::ScriptedPeer peer(pty, {{1, {0x00, 0x33}}});
    run({tui::kbIns});
    EXPECT_EQ(peer.Join(), Line{0x10});
    EXPECT_STREQ(window->answerField->text(), "нет связи");
    EXPECT_NE(std::string(exchange->statusRow->text).find("Данные готовы"), std::string::npos);
}

TEST_F(ClientWindow, SilentLineOrRefusedRequestShowsQuestionMarks) {
    const std::string silent = window->RunRequest(0, 0x14);
    EXPECT_EQ(silent, "?????");
    // Nobody answers the first request, yet it was sent. Draining it here keeps 0x14 from being
    // the first byte the peer below reads.
    EXPECT_EQ(pty.Drain(), Line{0x14});
    // 0xFF is status 255, not configured, and no data follows it.
    kit::test::ScriptedPeer peer(pty, {{1, {0xFF}}});
    EXPECT_EQ(window->RunRequest(1, 0x21 & 0xF0), "?????");
    EXPECT_EQ(peer.Join(), Line{0x21});
    EXPECT_STREQ(window->answerField->text(), "?????");
}

TEST_F(ClientWindow, ButtonRunsTheRequestToo) {
    kit::test::ScriptedPeer peer(pty, {{1, {0x00, 0xE0}}});
    window->commandField->setValue(0x14);
    // The command goes straight to handleEvent, without a modal loop; the event coming back as
    // evNothing shows that the window consumed it.
    tui::TEvent press = tui::TEvent::command(cmRunRequest, nullptr);
    window->handleEvent(press);
    EXPECT_EQ(press.what, tui::evNothing);
    EXPECT_EQ(peer.Join(), Line{0x14});
    EXPECT_STREQ(window->answerField->text(), "БВ готов, уровнемер готов");
}

}  // namespace
}  // namespace kordo
