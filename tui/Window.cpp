/*
 * Gives a group of views the behaviour of a window: a frame, a title, a shadow, and commands for
 * closing, moving and zooming. Events go to the group first, and the window acts on what is left.
 * Selection drives the rest: setState passes the active state to the frame and switches the window
 * commands in the set that all views share. Moving and zooming end in TView::locate, which holds
 * the size within sizeLimits and redraws.
 */
#include "tui/Window.h"

#include <algorithm>

#include "tui/Frame.h"
#include "tui/Keys.h"
#include "tui/ScrollBar.h"

namespace tui {

TWindow::TWindow(const TRect& bounds, std::string_view aTitle, short aNumber)
    : TGroup(bounds), number(aNumber), title(aTitle) {
    state |= sfShadow;
    options |= ofSelectable | ofTopSelect;
    growMode = gfGrowAll | gfGrowRel;
    frame = initFrame(getExtent());
    if (frame != nullptr) insert(frame);
}

TWindow::~TWindow() = default;

TFrame* TWindow::initFrame(TRect r) {
    return new TFrame(r);
}

// valid can refuse, and then nothing changes. The frame pointer is cleared first so that a
// setState during removal leaves the frame alone. Without an owner the window deletes itself, so
// it must have been made with new.
void TWindow::close() {
    if (!valid(cmClose)) return;
    frame = nullptr;
    if (owner != nullptr)
        owner->destroy(this);
    else
        delete this;
}

const char* TWindow::getTitle(short) {
    return title.c_str();
}

TPalette& TWindow::getPalette() const {
    static TPalette palettes[] = {
        TPalette("\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F"),
        TPalette("\x10\x11\x12\x13\x14\x15\x16\x17"),
        TPalette("\x18\x19\x1A\x1B\x1C\x1D\x1E\x1F"),
    };
    const int i = palette >= 0 && palette <= 2 ? palette : 0;
    return palettes[i];
}

void TWindow::handleEvent(TEvent& event) {
    TGroup::handleEvent(event);
    if (event.what == evCommand) {
        switch (event.message.command) {
            case cmClose:
                if ((flags & wfClose) &&
                    (event.message.infoPtr == nullptr || event.message.infoPtr == this)) {
                    // The event is cleared before close, as the window may be gone when close
                    // returns. A modal window is not destroyed here: the command is put back as
                    // cmCancel, for the modal loop to deal with.
                    clearEvent(event);
                    if (!(state & sfModal)) {
                        close();
                    } else {
                        event.what = evCommand;
                        event.message.command = cmCancel;
                        putEvent(event);
                        clearEvent(event);
                    }
                }
                break;
            case cmResize:
                if (flags & (wfMove | wfGrow)) {
                    moveWithKeys();
                    clearEvent(event);
                }
                break;
            case cmZoom:
                if ((flags & wfZoom) &&
                    (event.message.infoPtr == nullptr || event.message.infoPtr == this)) {
                    zoom();
                    clearEvent(event);
                }
                break;
            default: break;
        }
    } else if (event.what == evKeyDown) {
        switch (event.keyDown.keyCode) {
            case kbTab:
                focusNext(false);
                clearEvent(event);
                break;
            case kbShiftTab:
                focusNext(true);
                clearEvent(event);
                break;
            default: break;
        }
    } else if (event.what == evBroadcast && event.message.command == cmSelectWindowNum &&
               event.message.infoInt == number && (options & ofSelectable)) {
        select();
        clearEvent(event);
    }
}

void TWindow::setState(ushort aState, bool enable) {
    TGroup::setState(aState, enable);
    if (aState & sfSelected) {
        // This calls setState again, but with sfActive alone, so the test for sfSelected fails and
        // it goes no deeper.
        setState(sfActive, enable);
        if (frame != nullptr) frame->setState(sfActive, enable);
        TCommandSet windowCommands;
        windowCommands.enableCmd(cmNext);
        windowCommands.enableCmd(cmPrev);
        if (flags & (wfGrow | wfMove)) windowCommands.enableCmd(cmResize);
        if (flags & wfClose) windowCommands.enableCmd(cmClose);
        if (flags & wfZoom) windowCommands.enableCmd(cmZoom);
        // The set built from flags is added on selection and taken away on deselection, so flags
        // must not change in between, or the two sets differ.
        if (enable)
            enableCommands(windowCommands);
        else
            disableCommands(windowCommands);
    }
}

void TWindow::sizeLimits(TPoint& min, TPoint& max) {
    TView::sizeLimits(min, max);
    min = {16, 6};
}

TScrollBar* TWindow::standardScrollBar(ushort aOptions) {
    const TRect r = getExtent();
    // Both bars lie on the window's edge and leave the corners free: in a window of 40 by 10 the
    // vertical one is (39,1)-(40,9), the horizontal one (2,9)-(38,10).
    TRect s = (aOptions & sbVertical) ? TRect(r.b.x - 1, r.a.y + 1, r.b.x, r.b.y - 1)
                                      : TRect(r.a.x + 2, r.b.y - 1, r.b.x - 2, r.b.y);
    auto* bar = new TScrollBar(s);
    insert(bar);
    if (aOptions & sbHandleKeyboard) bar->options |= ofPostProcess;
    return bar;
}

void TWindow::moveWithKeys() {
    // The arrows move the window within its owner; Enter keeps the place, Esc goes back.
    if (owner == nullptr) return;
    const TRect start = getBounds();
    setState(sfDragging, true);
    for (;;) {
        TEvent e;
        getEvent(e);
        if (e.what != evKeyDown) continue;
        TPoint p = origin;
        switch (ctrlToArrow(e.keyDown.keyCode)) {
            case kbLeft: --p.x; break;
            case kbRight: ++p.x; break;
            case kbUp: --p.y; break;
            case kbDown: ++p.y; break;
            case kbHome: p.x = 0; break;
            case kbEnd: p.x = owner->size.x - size.x; break;
            case kbEnter: setState(sfDragging, false); return;
            case kbEsc: {
                TRect r = start;
                locate(r);
                setState(sfDragging, false);
                return;
            }
            default: continue;
        }
        // A window wider than its owner may go left of 0 so that its right end can be seen: 100
        // columns in 80 allow x from -20 to 0, while 60 allow 0 to 20. Vertically it never goes
        // above 0, so the top row stays in reach.
        p.x = std::clamp(p.x, std::min(0, owner->size.x - size.x),
                         std::max(0, owner->size.x - size.x));
        p.y = std::clamp(p.y, 0, std::max(0, owner->size.y - size.y));
        moveTo(p.x, p.y);
    }
}

void TWindow::zoom() {
    TPoint minSize, maxSize;
    sizeLimits(minSize, maxSize);
    // Only the size decides: a window at its maximum goes back to zoomRect, another one stores its
    // bounds there first and then fills the owner.
    if (!(size == maxSize)) {
        zoomRect = getBounds();
        TRect r(0, 0, maxSize.x, maxSize.y);
        locate(r);
    } else {
        locate(zoomRect);
    }
}

}  // namespace tui
