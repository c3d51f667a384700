// The server window: its three tables as the screen shows them, what each field change stores
// into the model, and requests answered from its tick task over a pseudo-terminal.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dispatcher/link/DeviceEmulator.h"
#include "dispatcher/link/EmulatorWindow.h"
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
    // Only the exchange window's top line is covered; its four rows stay in sight.
    EXPECT_LE(window->origin.y + window->size.y, emulator->origin.y + 1);
    EXPECT_NE(screenRow(1).find(" Сервер "), std::string::npos);
    const std::vector<std::string> rows = {
        "║ │СИСТЕМА      │    │ │КАНАЛ      │    │ │ДАННЫЕ КАНАЛА│             │Ошибка│ ║",
        "║ ├─────────────┼────┤ ├───────────┼────┤ ├─────────────┼─────────────┼──────┤ ║",
        "║ │Инициализация│ [ ]│ │Номер      │ 1  │ │Уровень      │ 573.8       │ [ ]  │ ║",
        "║ │Готовность БВ│ [X]│ │Подключен  │ [X]│ │Объем        │ 3000.2      │ [ ]  │ ║",
        "║ │Готовность   │ [X]│ │Уровень    │ [X]│ │Вода         │ 25.000000   │ [ ]  │ ║",
        "║ └─────────────┴────┘ │Объем      │ [X]│ │Темп.средн   │ +17.3       │ [ ]  │ ║",
        "║                      │Вода       │ [X]│ │Темп.1       │ -5.5        │      │ ║",
    };
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(screenRow(3 + static_cast<int>(i)), rows[i]);
    EXPECT_EQ(screenRow(16),
              "║                                         │Код2         │ 16006.000000│      │ ║");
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
    // Not connected: the rows keep channel 0's values.
    EXPECT_FLOAT_EQ(window->valueFields[0]->value(), 573.8F);

    flip(window->bitFields[0]);
    EXPECT_EQ(emulator->model.config[2] & 0xFF, 0xD3);  // connected and ready
    EXPECT_FLOAT_EQ(window->valueFields[0]->value(), 575.8F);
    EXPECT_EQ(window->channelReadyField->value(), 1);
    EXPECT_EQ(request({0x22}), (Line{0x00, 0x3F, 0x02, 0x08, 0x3F ^ 0x02 ^ 0x08}));
    EXPECT_EQ(request({0x82}), Line{0xFF});  // volume not configured
}

TEST_F(EmulatorWindow, EditedDataIsAnsweredAndStaysWithItsChannel) {
    window->valueFields[0]->setValue(1234.5F);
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
    window->valueFields[1]->setValue(4444.0F);
    window->fieldChanged(TEmulatorWindow::fidData);
    const ChannelRecord& c2 = emulator->model.channels[2];
    EXPECT_FLOAT_EQ(c2.level.value, 575.8F);
    EXPECT_FLOAT_EQ(c2.volume.value, 3020.2F);
    EXPECT_EQ(c2.level.error, 0);
    EXPECT_FLOAT_EQ(emulator->model.channels[0].volume.value, 3000.2F);
}

TEST_F(EmulatorWindow, ClosingStoresTheFieldsWithoutEvaluating) {
    window->unitReadyField->setValue(0);
    window->bitFields[2]->setValue(0);  // volume of channel 0
    window->valueFields[0]->setValue(600.0F);
    EXPECT_TRUE(window->valid(tui::cmOK));
    const TDeviceModel& m = emulator->model;
    EXPECT_EQ(m.state & kStateUnitReady, 0);
    EXPECT_EQ(m.config[0] & kCfgVolume, 0);
    EXPECT_FLOAT_EQ(m.channels[0].level.value, 600.0F);
    // Not evaluated: the statuses are those of the model before.
    EXPECT_EQ(m.channels[0].Status(Quantity::Level), 0);
    EXPECT_EQ(m.channels[0].Status(Quantity::Volume), 0);
    EXPECT_NE(m.state & kStateGaugeReady, 0);
}

}  // namespace
}  // namespace kordo
