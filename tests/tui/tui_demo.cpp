// A small program on the toolkit for trying the terminal layer: a menu bar, a window that shows
// every key it gets, and a dialog. "tui-demo --idle" shows only the empty desktop.
#include <cstdio>
#include <cstring>
#include <string>

#include "tui/Tui.h"

using namespace tui;

namespace {

// Sent by the menu item and F2, and answered in TDemoApp::handleEvent.
constexpr ushort cmDemoDialog = 200;

// Shows the last key event: key code, character and shift state.
class TKeyView : public TView {
public:
    explicit TKeyView(const TRect& r) : TView(r) {
        // Only a selectable view can become current in its window and so receive the keys.
        options |= ofSelectable;
        eventMask |= evMouseUp;
    }
    void draw() override {
        TDrawBuffer b;
        // Blanks the full width first, or a shorter text would leave the end of a longer one
        // behind.
        b.moveChar(0, U' ', getColor(1), size.x);
        b.moveStr(0, last, getColor(1));
        writeLine(0, 0, size.x, 1, b);
    }
    void handleEvent(TEvent& e) override {
        TView::handleEvent(e);
        char buf[80];
        if (e.what == evKeyDown) {
            std::snprintf(buf, sizeof buf, "key 0x%04X ch %u state 0x%X", e.keyDown.keyCode,
                          static_cast<unsigned>(e.keyDown.ch), e.keyDown.controlKeyState);
            last = buf;
            // Control characters and keys without a character (ch 0) are left unquoted; the
            // terminal tests rely on this exact format.
            if (e.keyDown.ch >= 0x20) last += " '" + utf8Encode(e.keyDown.ch) + "'";
        } else if (e.what & (evMouseDown | evMouseUp)) {
            std::snprintf(buf, sizeof buf, "mouse %s %d,%d", e.what == evMouseDown ? "down" : "up",
                          e.mouse.where.x, e.mouse.where.y);
            last = buf;
        } else {
            // Other events stay uncleared for whoever handles them next.
            return;
        }
        drawView();
        clearEvent(e);
    }
    std::string last = "press a key";
};

class TDemoApp : public TApplication {
public:
    explicit TDemoApp(bool idleOnly) : TApplication(&initStatusLine, &TDemoApp::initMenuBar) {
        // Leaves before any window is made, so the desktop stays empty.
        if (idleOnly) return;
        auto* w = new TWindow(TRect(2, 2, 60, 8), "Клавиши", 1);
        w->insert(new TKeyView(TRect(2, 2, 56, 3)));
        deskTop->insert(w);
        w->select();
    }
    static TMenuBar* initMenuBar(TRect r) {
        // Cuts the rectangle given to a single row at its top.
        r.b.y = r.a.y + 1;
        return new TMenuBar(
            r, *new TSubMenu("~F~ile", kbAltF) +
                   *new TMenuItem("~D~ialog...", cmDemoDialog, kbF2, hcNoContext, "F2") +
                   newLine() + *new TMenuItem("E~x~it", cmQuit, kbAltX, hcNoContext, "Alt+X"));
    }
    void handleEvent(TEvent& e) override {
        TApplication::handleEvent(e);
        if (e.what == evCommand && e.message.command == cmDemoDialog) {
            // Cleared before the dialog runs its own event loop, so the command is not handled a
            // second time.
            clearEvent(e);
            auto* d = new TDialog(TRect(0, 0, 44, 12), "Диалог");
            d->options |= ofCentered;
            auto* line = new TInputLine(TRect(3, 3, 30, 4), 40);
            d->insert(line);
            d->insert(new TLabel(TRect(2, 2, 20, 3), "~Т~екст", line));
            d->insert(new TButton(TRect(8, 8, 18, 10), "O~K~", cmOK, bfDefault));
            d->insert(new TButton(TRect(22, 8, 34, 10), "Cancel", cmCancel, bfNormal));
            // The view inserted last, the Cancel button, is current at this point; the next one
            // after it wraps round to the input line, where typing should start.
            d->selectNext(false);
            // Room for 40 characters of up to four UTF-8 bytes each and the closing zero: 40 * 4 +
            // 1 = 161. A longer input line needs a larger buffer.
            char data[161] = "";
            // Any result other than OK drops the text.
            if (executeDialog(d, data) == cmOK) messageBox(data, mfInformation | mfOKButton);
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    // argc is tested first, so argv[1] is read only when an argument was given.
    const bool idleOnly = argc > 1 && std::strcmp(argv[1], "--idle") == 0;
    TDemoApp app(idleOnly);
    app.run();
    return 0;
}
