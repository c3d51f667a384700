// The server window: its three tables as the screen shows them, what each field change stores
// into the model, and requests answered from its tick task over a pseudo-terminal.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dispatcher/link/DeviceEmulator.h"
#include "dispatcher/link/EmulatorWindow.h"
#include "dispatcher/widgets/EditPopup.h"
#include "tests/dispatcher/widgets/ViewFixture.h"
#include "tests/support/Pty.h"
#include "tui/Keys.h"

#include <unistd.h>

namespace kordo {
namespace {

using Line = std::vector<std::uint8_t>;

class EmulatorWindow : public test::ViewFixture {
protected:
    void SetUp() override {
        test::ViewFixture::SetUp();
        emulator = new TDeviceEmulator(0, pty.SlavePath());
        app->deskTop->insert(emulator);
        window = new TEmulatorWindow(*emulator);
        app->deskTop->insert(window);
        window->drawView();
    }
    void TearDown() override {
        app->deskTop->remove(window);
        delete window;
        test::ViewFixture::TearDown();
    }
    static std::string trimmed(std::string s) {
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }
    std::string screenRow(int y) const { return trimmed(screenText(y, 0, 80)); }
    // Sends a request from the far end and lets the tick task answer it.
    Line request(const Line& bytes) {
        pty.Write(bytes);
        for (int i = 0; i < 100 && !emulator->ByteReady(); ++i) usleep(1000);
        window->task.tick();
        return pty.Drain(50);
    }
    // Flips a check box as a click does, with its report to the window.
    void flip(TToggleField* f) {
        f->action();
        window->fieldChanged(f->id);
    }

    kit::test::PtyPair pty;
    TDeviceEmulator* emulator = nullptr;
    TEmulatorWindow* window = nullptr;
};

TEST_F(EmulatorWindow, ThreeTablesFitTheScreenAboveTheExchangeRows) {
    EXPECT_EQ(window->origin.x, 0);
    EXPECT_EQ(window->size.x, 80);
    // The exchange window stays whole in sight, its title row too: on the 80 x 25 screen the
    // tables go without the line under their headings.
    EXPECT_LE(window->origin.y + window->size.y, emulator->origin.y);
    EXPECT_NE(screenRow(18).find(" Диспетчер связи \"Сорк\" "), std::string::npos);
    EXPECT_NE(screenRow(1).find(" Сервер "), std::string::npos);
    const std::vector<std::string> rows = {
        "║ │СИСТЕМА      │    │ │КАНАЛ      │    │ │ДАННЫЕ КАНАЛА│             │Ошибка│ ║",
        "║ │Инициализация│ [ ]│ │Номер      │ 1  │ │Уровень      │ 573.8       │ [ ]  │ ║",
        "║ │Готовность БВ│ [X]│ │Подключен  │ [X]│ │Объем        │ 3000.2      │ [ ]  │ ║",
        "║ │Готовность   │ [X]│ │Уровень    │ [X]│ │Вода         │ 25.000000   │ [ ]  │ ║",
        "║ └─────────────┴────┘ │Объем      │ [X]│ │Темп.средн   │ +17.0       │ [ ]  │ ║",
        "║                      │Вода       │ [X]│ │Темп.1       │ -5.5        │      │ ║",
    };
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(screenRow(3 + static_cast<int>(i)), rows[i]);
    EXPECT_EQ(screenRow(15),
              "║                                         │Код2         │ 16006.000000│      │ ║");
    EXPECT_EQ(screenRow(17).rfind("╚═", 0), 0U);
    EXPECT_EQ(screenRow(19).rfind("│Команда", 0), 0U);
    EXPECT_EQ(screenRow(22).rfind("│Прд/прм", 0), 0U);
    EXPECT_EQ(window->current, window->initField);
}

TEST_F(EmulatorWindow, RequestsAreAnsweredFromTheTickTask) {
    EXPECT_EQ(request({0x20}), (Line{0x00, 0x3D, 0x02, 0x08, 0x3D ^ 0x02 ^ 0x08}));
    EXPECT_EQ(request({0x21}), Line{0x04});
    EXPECT_EQ(request({0x22}), Line{0xFF});
    EXPECT_EQ(request({0x90}), Line{0x0C});
    EXPECT_EQ(request({0x14}), (Line{0x00, 0xE0}));
    // Nothing waiting: the task sends nothing.
    window->task.tick();
    EXPECT_EQ(pty.Drain(50), Line{});
}

TEST_F(EmulatorWindow, TickTaskRunsEveryTickWhileRegisteredAndLeavesWithTheWindow) {
    ASSERT_EQ(registerTickTask(&window->task), 1);
    pty.Write({0x10});
    for (int i = 0; i < 100 && !emulator->ByteReady(); ++i) usleep(1000);
    runTickTasks();
    EXPECT_EQ(pty.Drain(50), (Line{0x00, 0x5A}));
    app->deskTop->remove(window);
    delete window;
    window = nullptr;
    EXPECT_EQ(tickTasks.count, 0);
    window = new TEmulatorWindow(*emulator);  // for TearDown
    app->deskTop->insert(window);
}

TEST_F(EmulatorWindow, SystemBoxesSwitchInitialisationAndUnitReadiness) {
    flip(window->initField);
    EXPECT_EQ(request({0x20}), Line{0xFE});
    EXPECT_EQ(request({0x14}), Line{0xFE});
    EXPECT_EQ(request({0x10}), (Line{0x00, 0x5A}));
    EXPECT_EQ(request({0x07}), (Line{0x00, 5, 1, 6, 5 ^ 1 ^ 6}));
    flip(window->initField);
    flip(window->unitReadyField);
    EXPECT_EQ(request({0x14}), (Line{0x00, 0x20}));
    EXPECT_EQ(request({0x20}), Line{0x04});
    EXPECT_EQ(window->readyField->value(), 0);
    EXPECT_EQ(window->channelReadyField->value(), 1);  // channel 0 itself is still ready
}

TEST_F(EmulatorWindow, DisconnectingTheOnlyReadyChannelMakesEveryChannelNotReady) {
    flip(window->bitFields[0]);  // "Подключен" of channel 0
    EXPECT_EQ(emulator->model.config[0] & 0xFF, 0x37);
    EXPECT_EQ(window->readyField->value(), 0);
    EXPECT_EQ(window->channelReadyField->value(), 0);
    EXPECT_EQ(request({0x20}), Line{0x04});
    EXPECT_EQ(request({0x21}), Line{0x04});
    EXPECT_EQ(request({0x2F}), Line{0x04});
}

TEST_F(EmulatorWindow, ChoosingAChannelShowsItsBoxesAndConnectingItShowsItsData) {
    window->numberField->setValue(2);
    window->fieldChanged(TEmulatorWindow::fidChannelNumber);
    EXPECT_EQ(window->channel, 2);
    const std::vector<int> bits = {0, 1, 0, 1, 1, 0};  // 0x13: level, water, temperature
    for (std::size_t i = 0; i < bits.size(); ++i)
        EXPECT_EQ(window->bitFields[i]->value(), bits[i]) << i;
    // Not connected: the rows show nothing and take nothing.
    for (int row = 0; row < kRows; ++row) {
        const auto r = static_cast<std::size_t>(row);
        EXPECT_STREQ(window->valueFields[r]->text(), "") << row;
        EXPECT_FALSE(window->valueFields[r]->getState(tui::sfVisible) &&
                     (window->valueFields[r]->options & tui::ofSelectable) != 0)
            << row;
        if (window->errorFields[r] != nullptr) {
            EXPECT_STREQ(window->errorFields[r]->text(), "");
        }
    }

    flip(window->bitFields[0]);
    EXPECT_EQ(emulator->model.config[2] & 0xFF, 0xD3);  // connected and ready
    EXPECT_DOUBLE_EQ(window->valueFields[0]->value(), 575.8);
    EXPECT_EQ(window->channelReadyField->value(), 1);
    EXPECT_EQ(request({0x22}), (Line{0x00, 0x3F, 0x02, 0x08, 0x3F ^ 0x02 ^ 0x08}));
    EXPECT_EQ(request({0x82}), Line{0xFF});  // volume not configured
}

TEST_F(EmulatorWindow, EditedDataIsAnsweredAndStaysWithItsChannel) {
    window->valueFields[0]->setValue(1234.5);
    window->fieldChanged(TEmulatorWindow::fidData);
    EXPECT_EQ(request({0x20}), (Line{0x00, 0xD2, 0x04, 0x05, 0xD2 ^ 0x04 ^ 0x05}));
    flip(window->errorFields[0]);
    EXPECT_EQ(request({0x20}), Line{0x04});
    EXPECT_EQ(request({0x70}), Line{0x04});  // the codes follow the level's status
    EXPECT_EQ(request({0x80}), (Line{0x00, 0xB8, 0x0B, 0x02, 0xB8 ^ 0x0B ^ 0x02}));

    // On channel 2, which is not connected, the rows still show channel 0's values; an edit
    // there must not carry them into channel 2.
    window->numberField->setValue(2);
    window->fieldChanged(TEmulatorWindow::fidChannelNumber);
    window->valueFields[1]->setValue(4444.0);
    window->fieldChanged(TEmulatorWindow::fidData);
    const ChannelRecord& c2 = emulator->model.channels[2];
    EXPECT_DOUBLE_EQ(c2.level.value, 575.8);
    EXPECT_DOUBLE_EQ(c2.volume.value, 3020.2);
    EXPECT_EQ(c2.level.error, 0);
    EXPECT_DOUBLE_EQ(emulator->model.channels[0].volume.value, 3000.2);
}

TEST_F(EmulatorWindow, AFieldShowsWhatTheAnswerSends) {
    struct Case {
        int row;
        const char* typed;
        const char* shown;
        std::uint8_t request;
        Line answer;
    } cases[] = {
        {0, "12.95", "13.0", 0x20, {0x00, 0x0C, 0x00, 0x0A, 0x0C ^ 0x0A}},
        {0, "0.95", "1.0", 0x20, {0x00, 0x00, 0x00, 0x0A, 0x0A}},
        {0, "573,8", "573.8", 0x20, {0x00, 0x3D, 0x02, 0x08, 0x3D ^ 0x02 ^ 0x08}},
        {2, "25.7", "25.000000", 0x40, {0x00, 0x19}},
        {7, "39.99", "+39.5", 0x60, {0x00, 0x4F}},
        {7, "-0.0", "+0.0", 0x60, {0x00, 0x00}},
        {7, "-0.2", "+0.0", 0x60, {0x00, 0x00}},
        {10, "12.7", "12.000000", 0x70, {0x00, 0x0C, 0x00, 0x86, 0x3E, 0x0C ^ 0x86 ^ 0x3E}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        TRealField* field = window->valueFields[static_cast<std::size_t>(c.row)];
        field->setValue(ReadNumber(c.typed));  // what the popup gives on Enter
        window->fieldChanged(TEmulatorWindow::fidData);
        EXPECT_EQ(trimmed(field->text()), c.shown);
        EXPECT_EQ(request({c.request}), c.answer);
    }
    // Water travels as one byte: its field takes no more.
    EXPECT_DOUBLE_EQ(window->valueFields[2]->maximum(), 255);

    // A row left as shown keeps the model's own value: 12.95 goes on being sent as 12 and ten
    // tenths when another row is edited.
    window->valueFields[0]->setValue(12.95);
    window->fieldChanged(TEmulatorWindow::fidData);
    window->valueFields[8]->setValue(800);
    window->fieldChanged(TEmulatorWindow::fidData);
    EXPECT_DOUBLE_EQ(emulator->model.channels[0].level.value, 12.95);
    EXPECT_EQ(request({0x20}), (Line{0x00, 0x0C, 0x00, 0x0A, 0x0C ^ 0x0A}));
}

TEST_F(EmulatorWindow, RowsOfAChannelThatIsNotConnectedTakeNothingUntilItIs) {
    window->numberField->setValue(3);
    window->fieldChanged(TEmulatorWindow::fidChannelNumber);
    TRealField* level = window->valueFields[0];
    EXPECT_EQ((level->options & tui::ofSelectable), 0);
    // A click or Enter there does nothing: no popup opens, nothing is stored.
    tui::TEvent enter = tui::TEvent::key(tui::kbEnter);
    level->handleEvent(enter);
    EXPECT_EQ(enter.what, tui::evKeyDown);
    EXPECT_EQ(screenRow(5).find("573.8"), std::string::npos) << screenRow(5);

    flip(window->bitFields[0]);  // "Подключен"
    EXPECT_NE(level->options & tui::ofSelectable, 0);
    EXPECT_EQ(trimmed(level->text()), "576.8");
    EXPECT_EQ(window->valueFields[1]->options & tui::ofSelectable, 0);  // volume not configured
    EXPECT_STREQ(window->valueFields[1]->text(), "");
    level->setValue(100.5);
    window->fieldChanged(TEmulatorWindow::fidData);
    EXPECT_DOUBLE_EQ(emulator->model.channels[3].level.value, 100.5);
}

TEST_F(EmulatorWindow, ClosingStoresTheFieldsWithoutEvaluating) {
    window->unitReadyField->setValue(0);
    window->bitFields[2]->setValue(0);  // volume of channel 0
    window->valueFields[0]->setValue(600.0);
    EXPECT_TRUE(window->valid(tui::cmOK));
    const TDeviceModel& m = emulator->model;
    EXPECT_EQ(m.state & kStateUnitReady, 0);
    EXPECT_EQ(m.config[0] & kCfgVolume, 0);
    EXPECT_DOUBLE_EQ(m.channels[0].level.value, 600.0);
    // Not evaluated: the statuses are those of the model before.
    EXPECT_EQ(m.channels[0].Status(Quantity::Level), 0);
    EXPECT_EQ(m.channels[0].Status(Quantity::Volume), 0);
    EXPECT_NE(m.state & kStateGaugeReady, 0);
}

}  // namespace
}  // namespace kordo
