/*
 * Draws the border, title and icons of a window and turns mouse presses on its top row into close,
 * zoom or move. Drawing and mouse handling both read the flags of the owning window and use the
 * same icon columns, 2 to 4 and w - 5 to w - 3, so the two must change together. A frame whose
 * owner is not a TWindow shows the plain border and ignores the mouse.
 */
#include "tui/Frame.h"

#include <algorithm>

#include "tui/Text.h"
#include "tui/Window.h"

namespace tui {

namespace {

// Corner and line characters: top-left, top-right, bottom-left, bottom-right, horizontal, vertical.
struct FrameChars {
    char32_t tl, tr, bl, br, h, v;
};
constexpr FrameChars passiveChars{U'┌', U'┐', U'└', U'┘', U'─', U'│'};
constexpr FrameChars activeChars{U'╔', U'╗', U'╚', U'╝', U'═', U'║'};

constexpr const char* closeIcon = "[~■~]";
constexpr const char* zoomIcon = "[~↑~]";
constexpr const char* unZoomIcon = "[~↕~]";

}  // namespace

TFrame::TFrame(const TRect& bounds) : TView(bounds) {
    growMode = gfGrowHiX | gfGrowHiY;
    eventMask |= evBroadcast;
}

// One entry for each of the colour numbers 1 to 5 that draw() asks for.
TPalette& TFrame::getPalette() const {
    static TPalette palette("\x01\x01\x02\x02\x03");
    return palette;
}

void TFrame::draw() {
    ushort cFrame, cTitle;
    const bool active = (state & sfActive) != 0;
    if (state & sfDragging) {
        cFrame = 0x0505;
        cTitle = 0x0005;
    } else if (!active) {
        cFrame = 0x0101;
        cTitle = 0x0002;
    } else {
        cFrame = 0x0503;
        cTitle = 0x0004;
    }
    cFrame = getColor(cFrame);
    cTitle = getColor(cTitle);
    const FrameChars& f = active && !(state & sfDragging) ? activeChars : passiveChars;
    const int w = size.x;
    auto* window = dynamic_cast<TWindow*>(owner);

    TDrawBuffer b;
    b.moveChar(0, f.h, cFrame, w);
    b.putChar(0, f.tl);
    b.putChar(w - 1, f.tr);
    if (window != nullptr) {
        const char* title = window->getTitle(static_cast<short>(w - 10));
        if (title != nullptr && *title != 0) {
            // With w = 30 a title of 6 columns starts at 12, with blanks at 11 and 18. A title cut
            // to the full w - 10 starts at 5; its blanks then fall on columns 4 and w - 5, where
            // the icons, written later, cover them.
            const int l = std::min(strwidth(title), std::max(0, w - 10));
            const int i = (w - l) >> 1;
            b.moveChar(i - 1, U' ', cTitle, 1);
            b.moveStr(i, title, cTitle, l);
            b.moveChar(i + l, U' ', cTitle, 1);
        }
        if (active) {
            if (window->flags & wfClose) b.moveCStr(2, closeIcon, cFrame);
            if ((window->flags & wfZoom) && window->owner != nullptr) {
                TPoint minSize, maxSize;
                window->sizeLimits(minSize, maxSize);
                b.moveCStr(w - 5, window->size == maxSize ? unZoomIcon : zoomIcon, cFrame);
            }
        }
    }
    writeLine(0, 0, w, 1, b);

    b.moveChar(0, U' ', cFrame, w);
    b.putChar(0, f.v);
    b.putChar(w - 1, f.v);
    writeLine(0, 1, w, size.y - 2, b);

    b.moveChar(0, f.h, cFrame, w);
    b.putChar(0, f.bl);
    b.putChar(w - 1, f.br);
    writeLine(0, size.y - 1, w, 1, b);
}

void TFrame::handleEvent(TEvent& event) {
    TView::handleEvent(event);
    if (event.what != evMouseDown) return;
    auto* window = dynamic_cast<TWindow*>(owner);
    if (window == nullptr) return;
    const TPoint m = makeLocal(event.mouse.where);
    if (m.y != 0) return;
    ushort command = 0;
    if ((window->flags & wfClose) && (state & sfActive) && m.x >= 2 && m.x <= 4) command = cmClose;
    if ((window->flags & wfZoom) && (state & sfActive) && m.x >= size.x - 5 && m.x <= size.x - 3)
        command = cmZoom;
    // A double click overrides the icon chosen above: it zooms, or without wfZoom leaves 0, which
    // leads on to the move below.
    if (event.mouse.eventFlags & meDoubleClick) command = (window->flags & wfZoom) ? cmZoom : 0;
    if (command == 0) {
        // Dragging the title line moves the window.
        if (!(window->flags & wfMove)) return;
        // The grip is the pressed point inside the window and stays under the mouse: gripped at
        // column 7 with the mouse at owner column 30, the window goes to x = 23. The row is held
        // at 0 or more so that the title line cannot leave the owner at the top.
        const TPoint grip = window->makeLocal(event.mouse.where);
        while (mouseEvent(event, evMouseMove | evMouseAuto)) {
            const TPoint p = window->owner->makeLocal(event.mouse.where) - grip;
            window->moveTo(p.x, std::max(0, p.y));
        }
        clearEvent(event);
        return;
    }
    // The command is given when the button is released over the icon.
    while (mouseEvent(event, evMouseMove | evMouseAuto)) {
    }
    if (makeLocal(event.mouse.where).y == 0) {
        TEvent e = TEvent::command(command, owner);
        putEvent(e);
    }
    clearEvent(event);
}

// draw() picks its colours and line style from these two flags.
void TFrame::setState(ushort aState, bool enable) {
    TView::setState(aState, enable);
    if (aState & (sfActive | sfDragging)) drawView();
}

}  // namespace tui
