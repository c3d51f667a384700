#include "dispatcher/shell/DispatchApp.h"

#include <algorithm>

#include "dispatcher/link/ClientExchange.h"
#include "dispatcher/link/ClientWindow.h"
#include "dispatcher/link/DeviceEmulator.h"
#include "dispatcher/link/EmulatorWindow.h"
#include "dispatcher/shell/EnvDialog.h"
#include "dispatcher/shell/Gadgets.h"
#include "tui/DeskTop.h"
#include "tui/EventQueue.h"
#include "tui/Keys.h"
#include "tui/Menu.h"
#include "tui/MenuBar.h"
#include "tui/MsgBox.h"
#include "tui/Screen.h"
#include "tui/StatusLine.h"

namespace kordo {

std::uint16_t outsideEvent = 1;

namespace {
// The client's wait for a status byte.
constexpr std::int32_t kClientTimeoutMs = 500;
}  // namespace

TAppPalette& CurrentAppPalette() {
    const int n = tui::TProgram::appPalette;
    return appPalettes[static_cast<std::size_t>(n >= 0 && n < 3 ? n : 0)];
}

void waitMouseRelease() {
    if (!tui::TEventQueue::mousePresent()) return;
    const bool downAtStart = tui::TEventQueue::mouseButtons() != 0;
    TTickTimer timer(200);
    // A release the terminal never reports must not hold the program: a button held down is
    // waited for two seconds at most.
    TTickTimer longest(2000);
    for (;;) {
        tui::TEvent event;
        tui::TEventQueue::getMouseEvent(event);  // keys read meanwhile stay for the event loop
        if (event.what == tui::evMouseUp) return;
        if (event.what != tui::evNothing) continue;  // any other mouse event is discarded
        if (!(timer.running() || (downAtStart && longest.running()))) return;
        tui::TEventQueue::waitForInput(kTickMs);
    }
}

TDispatchApp::TDispatchApp(std::optional<ShadowSize> storedShadow)
    : tui::TApplication(&TDispatchApp::initStatusLine, &TDispatchApp::initMenuBar,
                        &tui::TProgram::initDeskTop) {
    if (displayMode != dmAuto && displayMode != (tui::TScreen::screenMode & 0xFF)) {
        setScreenMode(displayMode);
    }
    if (storedShadow) {
        // A negative size from the file counts as no shadow.
        tui::TView::shadowSize = {std::max<int>(storedShadow->width, 0),
                                  std::max<int>(storedShadow->height, 0)};
    }
    const tui::TRect r = getExtent();
    clockGadget = new TClockGadget(tui::TRect(r.b.x - 9, 0, r.b.x, 1));
    insert(clockGadget);
    heapGadget = new THeapGadget(tui::TRect(r.b.x - 13, r.b.y - 1, r.b.x, r.b.y));
    insert(heapGadget);
    tickTimer = std::make_unique<TTickTimer>(kTickMs);
    // The screen was first drawn before this object's palette was in place.
    redraw();
}

TDispatchApp::~TDispatchApp() = default;

namespace {

bool screenTooSmall() {
    return tui::TScreen::screenWidth < kScreenColumns || tui::TScreen::screenHeight < kScreenRows;
}

class ShellStatusLine final : public tui::TStatusLine {
public:
    using tui::TStatusLine::TStatusLine;
    const char* hint(tui::ushort) override { return screenTooSmall() ? kScreenTooSmall : nullptr; }
};

}  // namespace

tui::TStatusLine* TDispatchApp::initStatusLine(tui::TRect r) {
    r.a.y = r.b.y - 1;
    return new ShellStatusLine(r, tui::TProgram::defaultStatusDefs());
}

tui::TMenuBar* TDispatchApp::initMenuBar(tui::TRect r) {
    r.b.y = r.a.y + 1;
    return new tui::TMenuBar(
        r, *new tui::TSubMenu("~C~ервис", tui::kbAltC) +
               *new tui::TMenuItem("Клиент (Сорк)", cmPollDevice, tui::kbNoKey) +
               *new tui::TMenuItem("Сервер (Сорк)", cmEmulateDevice, tui::kbNoKey) +
               tui::newLine() +
               *new tui::TMenuItem("Выход", tui::cmQuit, tui::kbAltX, tui::hcNoContext, "Alt+X") +
               *new tui::TSubMenu("~O~пции", tui::kbAltO) +
               *new tui::TMenuItem("Environment", cmEnvironment, tui::kbNoKey));
}

bool TDispatchApp::valid(tui::ushort command) {
    return tui::TGroup::valid(command);
}

void TDispatchApp::handleEvent(tui::TEvent& event) {
    outsideEvent = 0;
    if (event.what == tui::evCommand && event.message.command == tui::cmClose) waitMouseRelease();
    tui::TApplication::handleEvent(event);
    if (event.what == tui::evCommand) {
        switch (event.message.command) {
            case cmEnvironment: RunEnvironment(); break;
            case cmEmulateDevice: emulateDevice(); break;
            case cmPollDevice: pollDevice(); break;
            default: break;
        }
        clearEvent(event);
        waitMouseRelease();
    }
    outsideEvent = 1;
}

namespace {

// The exchange window with its report flag taken from the environment's switch, on the desktop.
template <typename W>
W* insertExchange(W* exchange) {
    exchange->report = reportEnabled ? 1 : 0;
    if (tui::TProgram::application->validView(exchange) == nullptr) return nullptr;
    tui::TProgram::deskTop->insert(exchange);
    return exchange;
}

void destroyExchange(TExchangeWindow* exchange) {
    tui::TProgram::deskTop->remove(exchange);
    delete exchange;
}

}  // namespace

void TDispatchApp::pollDevice() {
    TClientExchange* exchange = insertExchange(new TClientExchange(channelIndex, kClientTimeoutMs));
    if (exchange == nullptr) return;
    auto* window = new TClientWindow(*exchange);
    if (validView(window) != nullptr) {
        deskTop->execView(window);
        delete window;
    }
    destroyExchange(exchange);
}

void TDispatchApp::emulateDevice() {
    TDeviceEmulator* emulator = insertExchange(new TDeviceEmulator(channelIndex, deviceModel));
    if (emulator == nullptr) return;
    auto* window = new TEmulatorWindow(*emulator);
    if (validView(window) != nullptr) {
        registerTickTask(&window->task);
        // A request is handled as soon as its first byte arrives, not at the next tick.
        tui::TEventQueue::setWakeDescriptor(emulator->Line().Descriptor());
        deskTop->execView(window);
        tui::TEventQueue::setWakeDescriptor(-1);
        delete window;  // takes its tick task off the list
    }
    destroyExchange(emulator);
}

tui::TPalette& TDispatchApp::getPalette() const {
    const TAppPalette& p = CurrentAppPalette();
    if (palette_.size() != kAppPaletteSize || !std::equal(p.begin(), p.end(), palette_.data())) {
        palette_ = tui::TPalette(reinterpret_cast<const char*>(p.data()),
                                 static_cast<tui::ushort>(p.size()));
    }
    return palette_;
}

void TDispatchApp::idle() {
    tui::TApplication::idle();
    // A byte on the line the server window serves runs its task at once.
    if (!tickTimer->running() || tui::TEventQueue::wakePending()) {
        tickTimer->start();
        runTickTasks();
    }
    clockGadget->update();
    // On a terminal too small the heap figure gives its place on the status line to the hint.
    if (heapGadget->getState(tui::sfVisible) == screenTooSmall()) {
        if (screenTooSmall())
            heapGadget->hide();
        else
            heapGadget->show();
    }
    heapGadget->update();
    if (outsideEvent == 1 && deskTop != nullptr && deskTop->current == nullptr &&
        menuBar != nullptr && !menuBar->isActive()) {
        tui::TEvent altC = tui::TEvent::key(tui::kbAltC);
        putEvent(altC);
    }
}

void TDispatchApp::outOfMemory() {
    tui::messageBox("Not enough memory available to complete operation.",
                    tui::mfError | tui::mfOKButton);
}

}  // namespace kordo
