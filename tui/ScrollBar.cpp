/*
 * Shows a value within a range as a bar and lets the mouse and the keyboard change it. The setters
 * all go through setParams, which clamps the value, redraws on a difference and tells the owner
 * when the value moved. getPos turns the value into a cell, and dragging in handleEvent does the
 * reverse; both leave the first and last cells to the arrows.
 */
#include "tui/ScrollBar.h"

#include <algorithm>

#include "tui/Group.h"
#include "tui/Keys.h"

namespace tui {

namespace {

// Arrow before, arrow after, page area, indicator, area of an empty range.
constexpr char32_t vChars[5] = {U'▲', U'▼', U'▒', U'■', U'▓'};
constexpr char32_t hChars[5] = {U'◄', U'►', U'▒', U'■', U'▓'};

}  // namespace

TScrollBar::TScrollBar(const TRect& bounds) : TView(bounds) {
    // A vertical bar follows the owner's right edge and stretches in height; a horizontal one
    // follows the bottom edge and stretches in width.
    growMode =
        vertical() ? (gfGrowLoX | gfGrowHiX | gfGrowHiY) : (gfGrowLoY | gfGrowHiX | gfGrowHiY);
}

TPalette& TScrollBar::getPalette() const {
    static TPalette palette("\x04\x05\x05");
    return palette;
}

int TScrollBar::getSize() const {
    // Room for two arrows and one cell between them, so getSize() - 3 is never negative.
    return std::max(3, vertical() ? size.y : size.x);
}

int TScrollBar::getPos() const {
    const int r = maxVal - minVal;
    if (r == 0) return 1;
    // Half the range is added to round to the nearest cell. With size 13 and range 0 to 100, value
    // 50 gives 550 / 100 + 1 = 6 and value 100 gives 11, the last cell before the arrow.
    return ((value - minVal) * (getSize() - 3) + (r >> 1)) / r + 1;
}

void TScrollBar::draw() {
    const char32_t* chars = vertical() ? vChars : hChars;
    const int s = getSize() - 1;
    TDrawBuffer b;
    b.moveChar(0, chars[0], getColor(2), 1);
    if (maxVal == minVal) {
        b.moveChar(1, chars[4], getColor(1), s - 1);
    } else {
        b.moveChar(1, chars[2], getColor(1), s - 1);
        b.moveChar(getPos(), chars[3], getColor(3), 1);
    }
    b.moveChar(s, chars[1], getColor(2), 1);
    if (vertical())
        writeBuf(0, 0, 1, size.y, b);
    else
        writeBuf(0, 0, size.x, 1, b);
}

void TScrollBar::scrollDraw() {
    message(owner, evBroadcast, cmScrollBarChanged, this);
}

// Relies on the numbering of the parts: bit 0 means forward, bit 1 means a page. The 4 added for
// vertical bars leaves both bits alone.
int TScrollBar::scrollStep(int part) {
    const int step = (part & 2) ? pgStep : arStep;
    return (part & 1) ? step : -step;
}

void TScrollBar::handleEvent(TEvent& event) {
    TView::handleEvent(event);
    if (event.what == evMouseDown) {
        message(owner, evBroadcast, cmScrollBarClicked, this);
        auto partAt = [this](TPoint mouse) {
            const int mark = vertical() ? mouse.y : mouse.x;
            const int p = getPos();
            const int s = getSize() - 1;
            int part;
            if (mark == p && maxVal != minVal) return sbIndicator;
            if (mark < 1)
                part = sbLeftArrow;
            else if (mark < p)
                part = sbPageLeft;
            else if (mark < s)
                part = sbPageRight;
            else
                part = sbRightArrow;
            return vertical() ? part + 4 : part;
        };
        const int clickPart = partAt(makeLocal(event.mouse.where));
        if (clickPart != sbIndicator) {
            // Repeats while the button is held, but steps only while the mouse is over the part
            // first pressed. Paging therefore stops once the indicator reaches the mouse.
            do {
                if (partAt(makeLocal(event.mouse.where)) == clickPart)
                    setValue(value + scrollStep(clickPart));
            } while (mouseEvent(event, evMouseAuto));
        } else {
            do {
                const TPoint m = makeLocal(event.mouse.where);
                const int mark = std::clamp(vertical() ? m.y : m.x, 1, getSize() - 2);
                // The reverse of getPos, also rounded. With size 13 and range 0 to 100, cell 6
                // gives (500 + 5) / 10 = 50. The minimum of 1 avoids dividing by zero on the
                // shortest bar.
                const int span = std::max(1, getSize() - 3);
                setValue(minVal + ((mark - 1) * (maxVal - minVal) + span / 2) / span);
            } while (mouseEvent(event, evMouseMove));
        }
        clearEvent(event);
    } else if (event.what == evKeyDown && (state & sfVisible)) {
        // Stays -1 for keys that jump to an end of the range. Other keys return with the event
        // uncleared, so another view can use them.
        int part = -1;
        int target = value;
        const ushort key = ctrlToArrow(event.keyDown.keyCode);
        if (vertical()) {
            switch (key) {
                case kbUp: part = sbUpArrow; break;
                case kbDown: part = sbDownArrow; break;
                case kbPgUp: part = sbPageUp; break;
                case kbPgDn: part = sbPageDown; break;
                case kbCtrlPgUp: target = minVal; break;
                case kbCtrlPgDn: target = maxVal; break;
                default: return;
            }
        } else {
            switch (key) {
                case kbLeft: part = sbLeftArrow; break;
                case kbRight: part = sbRightArrow; break;
                case kbCtrlLeft: part = sbPageLeft; break;
                case kbCtrlRight: part = sbPageRight; break;
                case kbHome: target = minVal; break;
                case kbEnd: target = maxVal; break;
                default: return;
            }
        }
        if (part >= 0) target = value + scrollStep(part);
        setValue(target);
        clearEvent(event);
    }
}

void TScrollBar::setParams(int aValue, int aMin, int aMax, int aPgStep, int aArStep) {
    // std::clamp needs its bounds in order, so a maximum below the minimum is raised to it first.
    aMax = std::max(aMax, aMin);
    aValue = std::clamp(aValue, aMin, aMax);
    const int sValue = value;
    if (sValue != aValue || minVal != aMin || maxVal != aMax) {
        value = aValue;
        minVal = aMin;
        maxVal = aMax;
        drawView();
        // Sent after value and range are stored, so the owner reads the new ones. A narrower range
        // can trigger it too: value 90 under a new maximum of 50 becomes 50.
        if (sValue != aValue) scrollDraw();
    }
    pgStep = aPgStep;
    arStep = aArStep;
}

void TScrollBar::setRange(int aMin, int aMax) {
    setParams(value, aMin, aMax, pgStep, arStep);
}

void TScrollBar::setStep(int aPgStep, int aArStep) {
    setParams(value, minVal, maxVal, aPgStep, aArStep);
}

void TScrollBar::setValue(int aValue) {
    setParams(aValue, minVal, maxVal, pgStep, arStep);
}

}  // namespace tui
