/*
 * Turns a window into a dialog by translating keys into events and ending the modal run on closing
 * commands. Esc and Enter are not acted on directly: they are posted as a command or broadcast
 * that comes back through the event loop. A closing command then reaches endModal with its own
 * number as the result.
 */
#include "tui/Dialog.h"

#include "tui/Keys.h"

namespace tui {

TDialog::TDialog(const TRect& bounds, std::string_view aTitle)
    : TWindow(bounds, aTitle, wnNoNumber) {
    growMode = 0;
    flags = wfMove | wfClose;
    palette = wpGrayWindow;
}

TPalette& TDialog::getPalette() const {
    // One static object serves all dialogs, so a change through the returned reference affects
    // every one of them.
    static TPalette dialogPalette(
        "\x20\x21\x22\x23\x24\x25\x26\x27\x28\x29\x2A\x2B\x2C\x2D\x2E\x2F"
        "\x30\x31\x32\x33\x34\x35\x36\x37\x38\x39\x3A\x3B\x3C\x3D\x3E\x3F");
    return dialogPalette;
}

void TDialog::handleEvent(TEvent& event) {
    // The window and its subviews go first, so a control that consumes Esc or Enter keeps the
    // dialog from reacting.
    TWindow::handleEvent(event);
    switch (event.what) {
        case evKeyDown:
            if (event.keyDown.keyCode == kbEsc) {
                event.what = evCommand;
                event.message.command = cmCancel;
                event.message.infoPtr = nullptr;
                // Posted before clearing, since clearEvent wipes the event that is to be queued.
                putEvent(event);
                clearEvent(event);
            } else if (event.keyDown.keyCode == kbEnter) {
                event.what = evBroadcast;
                event.message.command = cmDefault;
                event.message.infoPtr = nullptr;
                putEvent(event);
                clearEvent(event);
            }
            break;
        case evCommand:
            switch (event.message.command) {
                case cmOK:
                case cmCancel:
                case cmYes:
                case cmNo:
                    // Outside a modal run the command stays uncleared for others to handle.
                    if (state & sfModal) {
                        endModal(event.message.command);
                        clearEvent(event);
                    }
                    break;
                default: break;
            }
            break;
        default: break;
    }
}

bool TDialog::valid(ushort command) {
    if (command == cmCancel) return true;
    return TGroup::valid(command);
}

}  // namespace tui
