// kordo's application: menu bar, status line, desktop, the clock and heap gadgets, the idle
// routine that runs the tick tasks, and the three menu commands.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "dispatcher/link/DeviceModel.h"
#include "dispatcher/shell/Environment.h"
#include "dispatcher/widgets/TickTask.h"
#include "tui/Application.h"

namespace tui {
class TMenuBar;
class TStatusLine;
}  // namespace tui

namespace kordo {

class TClockGadget;
class THeapGadget;

// The screen kordo's windows are made for; a smaller terminal shows them clipped.
constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 25;
constexpr const char* kScreenTooSmall = "Нужен терминал не меньше 80×25";

// Menu commands of kordo.
enum : std::uint16_t { cmEnvironment = 134, cmEmulateDevice = 179, cmPollDevice = 180 };

// 0 while the application's event handler runs, 1 otherwise.
extern std::uint16_t outsideEvent;

// The palette of appPalettes that the toolkit's application palette number selects.
TAppPalette& CurrentAppPalette();

// Drains the mouse events a command left behind: up to the first button release, for 200 ms or
// while a button that was down at the start stays down.
void waitMouseRelease();

class TDispatchApp : public tui::TApplication {
public:
    // storedShadow is the shadow size "kordo.env" held; it replaces the toolkit's own.
    explicit TDispatchApp(std::optional<ShadowSize> storedShadow = std::nullopt);
    ~TDispatchApp() override;

    bool valid(tui::ushort command) override;
    void handleEvent(tui::TEvent& event) override;
    tui::TPalette& getPalette() const override;
    void idle() override;
    void outOfMemory() override;

    static tui::TMenuBar* initMenuBar(tui::TRect r);
    // The toolkit's status line, which also says when the terminal is smaller than the screen
    // kordo's windows are made for.
    static tui::TStatusLine* initStatusLine(tui::TRect r);

    THeapGadget* heapGadget;
    TClockGadget* clockGadget;
    std::unique_ptr<TTickTimer> tickTimer;
    // The emulated system the server window edits: the operator's model for the whole run, as
    // the window left it.
    TDeviceModel deviceModel;

protected:
    // The client and server windows; until they exist the shell says so.
    virtual void pollDevice();
    virtual void emulateDevice();

private:
    mutable tui::TPalette palette_;
};

}  // namespace kordo
