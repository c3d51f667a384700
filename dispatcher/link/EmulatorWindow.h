// TEmulatorWindow, "Сервер": the operator edits the emulated system in three tables (the system,
// the selected channel's configuration, the channel's data) while its tick task answers the
// requests that arrive on the line.
#pragma once

#include <array>
#include <cstdint>

#include "dispatcher/link/DeviceModel.h"
#include "dispatcher/widgets/Field.h"
#include "dispatcher/widgets/FieldDialog.h"
#include "dispatcher/widgets/TickTask.h"

namespace kordo {

class TDeviceEmulator;
class TEmulatorWindow;

// Runs at every idle tick while registered: one request when a byte waits on the line.
class ServerTickTask : public TTickTask {
public:
    explicit ServerTickTask(TEmulatorWindow& window) : TTickTask(0), window_(window) {}
    void tick() override;

private:
    TEmulatorWindow& window_;
};

class TEmulatorWindow : public TGridDialog {
public:
    // Field ids.
    enum : int { fidSystem = 0, fidChannelBits = 1, fidData = 2, fidChannelNumber = 10 };
    // The configuration bits of the channel table's check boxes, in their order (connected,
    // level, volume, water, temperature, density).
    static constexpr std::array<std::uint16_t, 6> kChannelBits = {
        kCfgConnected, kCfgLevel, kCfgVolume, kCfgWater, kCfgTemperature, kCfgDensity};

    // emulator is not owned. The shell registers the tick task; the destructor removes it.
    explicit TEmulatorWindow(TDeviceEmulator& emulator);
    ~TEmulatorWindow() override;
    TEmulatorWindow(const TEmulatorWindow&) = delete;
    TEmulatorWindow& operator=(const TEmulatorWindow&) = delete;

    void fieldChanged(int id) override;
    void applyChanges() override;

    // Handles one request when a byte is waiting on the line. A line that hangs up is let go and
    // looked for again about once a second (kReopenTicks), the counts row saying it has gone.
    void Poll();
    static constexpr int kReopenTicks = 18;

    TDeviceEmulator* emulator;
    ServerTickTask task;
    int channel = 0;  // the selected channel
    int reopenTicks_ = 0;

    // СИСТЕМА
    TToggleField* initField;
    TToggleField* unitReadyField;
    TToggleField* readyField;  // cannot be changed
    // КАНАЛ
    TChoiceField* numberField;
    std::array<TToggleField*, kChannelBits.size()> bitFields{};
    TToggleField* channelReadyField;  // cannot be changed
    // ДАННЫЕ КАНАЛА: a number per row, and an error check box where the row has a flag
    std::array<TRealField*, kRows> valueFields{};
    std::array<TToggleField*, kRows> errorFields{};

private:
    TDeviceModel& model();
    void showSystem();
    void showChannelBits();
    void showData();
    void storeSystem();
    void storeChannelBits();
    void storeData();

    // The channel whose values each row's fields show, -1 when the row shows none; and the
    // value each row's number field was given.
    std::array<int, kRows> shownChannel_{};
    std::array<double, kRows> shownValue_{};
};

}  // namespace kordo
