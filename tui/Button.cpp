#include "tui/Button.h"

#include "tui/Group.h"
#include "tui/Keys.h"
#include "tui/Text.h"

namespace tui {

TButton::TButton(const TRect& bounds, std::string_view aTitle, ushort aCommand, ushort aFlags)
    : TView(bounds),
      title(aTitle),
      command(aCommand),
      flags(static_cast<uchar>(aFlags)),
      amDefault((aFlags & bfDefault) != 0) {
    options |= ofSelectable | ofFirstClick | ofPreProcess | ofPostProcess;
    eventMask |= evBroadcast;
    if (!commandEnabled(aCommand)) state |= sfDisabled;
}

TPalette& TButton::getPalette() const {
    static TPalette palette("\x0A\x0B\x0C\x0D\x0E\x0E\x0E\x0F");
    return palette;
}

void TButton::draw() {
    drawState(false);
}

void TButton::drawState(bool down) {
    // The low byte picks the colour of the title, the high byte that of its marked hot key letter.
    ushort cButton = getColor(0x0501);
    if (state & sfDisabled) {
        cButton = getColor(0x0404);
    } else if (state & sfActive) {
        if (state & sfSelected)
            cButton = getColor(0x0703);
        else if (amDefault)
            cButton = getColor(0x0602);
    }
    const ushort cShadow = getColor(8);
    const int s = size.x - 1;
    const int titleRow = size.y / 2 - 1;
    char32_t ch = U' ';
    TDrawBuffer b;
    for (int y = 0; y <= size.y - 2; ++y) {
        b.moveChar(0, U' ', cButton, size.x);
        b.putAttribute(0, cShadow);
        int i;
        if (down) {
            b.putAttribute(1, cShadow);
            ch = U' ';
            i = 2;
        } else {
            b.putAttribute(s, cShadow);
            b.putChar(s, y == 0 ? U'▄' : U'█');
            ch = U'▀';
            i = 1;
        }
        if (y == titleRow) {
            int l = 1;
            if (!(flags & bfLeftJust)) {
                // With a width of 12 and a title of 4, s is 11 and l is (11 - 4 - 1) / 2 = 3, so
                // the title starts in column 4, or 5 when pressed.
                l = (s - cstrlen(title) - 1) / 2;
                if (l < 1) l = 1;
            }
            b.moveCStr(i + l, title, cButton);
        }
        writeLine(0, y, size.x, 1, b);
    }
    b.moveChar(0, U' ', cShadow, 2);
    b.moveChar(2, ch, cShadow, s - 1);
    writeLine(0, size.y - 1, size.x, 1, b);
}

void TButton::handleEvent(TEvent& event) {
    TRect clickRect = getExtent();
    ++clickRect.a.x;
    --clickRect.b.x;
    --clickRect.b.y;
    // A click on the shadow or the edge is cleared before TView sees it, so it cannot select the
    // button.
    if (event.what == evMouseDown && !clickRect.contains(makeLocal(event.mouse.where)))
        clearEvent(event);
    TView::handleEvent(event);
    const char32_t c = hotKey(title);
    switch (event.what) {
        case evMouseDown:
            if (!(state & sfDisabled)) {
                // The pressed button is drawn one column further right, so the area tracked during
                // the drag is widened to match.
                ++clickRect.b.x;
                bool down = false;
                do {
                    const bool inside = clickRect.contains(makeLocal(event.mouse.where));
                    if (down != inside) {
                        down = !down;
                        drawState(down);
                    }
                } while (mouseEvent(event, evMouseMove));
                // Only a release inside the area presses; dragging out first cancels the click.
                if (down) {
                    press();
                    drawState(false);
                }
            }
            clearEvent(event);
            break;
        case evKeyDown: {
            // The letter without Alt counts only in the post-process phase, after the focused view
            // had its chance to take it as text.
            const bool letterAlone = owner != nullptr && owner->phase == phPostProcess;
            const bool space = (state & sfFocused) && event.keyDown.keyCode == kbSpace;
            if ((isHotKey(event.keyDown, c, letterAlone) || space) && !(state & sfDisabled)) {
                press();
                clearEvent(event);
            }
            break;
        }
        case evBroadcast:
            switch (event.message.command) {
                case cmDefault:
                    if (amDefault && !(state & sfDisabled)) {
                        press();
                        clearEvent(event);
                    }
                    break;
                case cmGrabDefault:
                case cmReleaseDefault:
                    if (flags & bfDefault) {
                        amDefault = event.message.command == cmReleaseDefault;
                        drawView();
                    }
                    break;
                case cmCommandSetChanged:
                    // Equality means the state is out of date: disabled while the command is
                    // enabled, or the reverse.
                    if (((state & sfDisabled) != 0) == commandEnabled(command)) {
                        setState(sfDisabled, !commandEnabled(command));
                        drawView();
                    }
                    break;
                default: break;
            }
            break;
        default: break;
    }
}

void TButton::makeDefault(bool enable) {
    // A button created as default follows the grab and release broadcasts instead of sending them.
    if (flags & bfDefault) return;
    message(owner, evBroadcast, enable ? cmGrabDefault : cmReleaseDefault, this);
    amDefault = enable;
    drawView();
}

void TButton::setState(ushort aState, bool enable) {
    TView::setState(aState, enable);
    if (aState & (sfSelected | sfActive)) drawView();
    if (aState & sfFocused) makeDefault(enable);
}

void TButton::press() {
    // This goes out first so that input histories are recorded before the command can close the
    // dialog.
    message(owner, evBroadcast, cmRecordHistory, nullptr);
    if (flags & bfBroadcast) {
        message(owner, evBroadcast, command, this);
    } else {
        TEvent e = TEvent::command(command, this);
        putEvent(e);
    }
}

}  // namespace tui
