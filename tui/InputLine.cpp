/*
 * Edits one line of UTF-8 text, decoding it to characters for a change and encoding it back
 * afterwards. A key moves the cursor or changes the text, then the selection is updated, the text
 * scrolled to the cursor and the view redrawn. Drawing and mouse handling share one mapping: the
 * character at firstPos stands in column 1, and the first and last columns are kept for the scroll
 * arrows.
 */
#include "tui/InputLine.h"

#include <algorithm>
#include <cstring>

#include "tui/Keys.h"
#include "tui/Text.h"

namespace tui {

namespace {

std::u32string chars(const std::string& s) {
    return utf8Decode(s);
}

}  // namespace

TInputLine::TInputLine(const TRect& bounds, int aMaxLen) : TView(bounds), maxLen(aMaxLen) {
    state |= sfCursorVis;
    options |= ofSelectable | ofFirstClick;
}

int TInputLine::length() const {
    return strwidth(data);
}

ushort TInputLine::dataSize() {
    // A UTF-8 character takes at most four bytes, and one more holds the NUL: maxLen 20 gives 81.
    // The cap keeps the result within ushort.
    return static_cast<ushort>(std::min(maxLen * 4 + 1, 0xFFFF));
}

void TInputLine::getData(void* rec) {
    const std::size_t room = dataSize();
    // One byte stays free for the NUL; rec must have room for dataSize() bytes.
    const std::size_t n = std::min(data.size(), room - 1);
    std::memcpy(rec, data.data(), n);
    static_cast<char*>(rec)[n] = 0;
}

void TInputLine::setData(void* rec) {
    const char* s = static_cast<const char*>(rec);
    // The bound stops the scan at dataSize() bytes when the record has no NUL.
    const std::size_t n = strnlen(s, dataSize());
    data = utf8Left(std::string_view(s, n), maxLen);
    selectAll(true);
}

void TInputLine::setText(std::string_view text) {
    data = utf8Left(text, maxLen);
    // The cursor stays where it was unless the new text is shorter, and firstPos may not lie
    // beyond it.
    curPos = std::min(curPos, length());
    selStart = selEnd = 0;
    firstPos = std::clamp(firstPos, 0, std::max(0, curPos));
    drawView();
}

TPalette& TInputLine::getPalette() const {
    static TPalette palette("\x13\x13\x14\x15");
    return palette;
}

bool TInputLine::canScroll(int delta) const {
    if (delta < 0) return firstPos > 0;
    // The 2 stands for the two margin columns: with size.x 12, ten characters fit (12 > 12 is
    // false) and an eleventh makes the line scrollable.
    if (delta > 0) return length() - firstPos + 2 > size.x;
    return false;
}

void TInputLine::draw() {
    const ushort color = getColor((state & sfFocused) ? 2 : 1);
    TDrawBuffer b;
    b.moveChar(0, U' ', color, size.x);
    const std::u32string u = chars(data);
    // substr throws when its start lies past the end of the text.
    if (firstPos < static_cast<int>(u.size()))
        b.moveStr(1, utf8Encode(std::u32string_view(u).substr(static_cast<std::size_t>(firstPos))),
                  color, size.x - 2);
    if (canScroll(1)) b.moveChar(size.x - 1, U'►', getColor(4), 1);
    if (state & sfSelected) {
        if (canScroll(-1)) b.moveChar(0, U'◄', getColor(4), 1);
        // The selection is cut to the visible part, and character 0 recolours without overwriting:
        // with firstPos 5, a selection from 3 to 8 gives l 0 and r 3, so columns 1 to 3 are
        // painted.
        const int l = std::max(0, selStart - firstPos);
        const int r = std::min(size.x - 2, selEnd - firstPos);
        if (l < r) b.moveChar(l + 1, 0, getColor(3), r - l);
    }
    writeLine(0, 0, size.x, size.y, b);
    setCursor(curPos - firstPos + 1, 0);
}

int TInputLine::mousePos(const TEvent& event) const {
    const TPoint mouse = makeLocal(event.mouse.where);
    const int x = std::max(mouse.x, 1);
    // With firstPos 5, a click in column 3 gives position 7. Clicks beyond the text give its end.
    return std::clamp(x + firstPos - 1, 0, length());
}

void TInputLine::deleteSelect() {
    if (selStart >= selEnd) return;
    std::u32string u = chars(data);
    // Clamped because data is public and may have become shorter than the stored positions.
    const auto a = static_cast<std::size_t>(std::clamp(selStart, 0, static_cast<int>(u.size())));
    const auto e = static_cast<std::size_t>(std::clamp(selEnd, 0, static_cast<int>(u.size())));
    u.erase(a, e - a);
    data = utf8Encode(u);
    // selStart and selEnd keep their old values here; handleEvent resets them after the edit.
    curPos = static_cast<int>(a);
}

// The anchor is the fixed end and curPos the moving one; ordering them keeps selStart <= selEnd,
// which draw and deleteSelect rely on.
void TInputLine::adjustSelectBlock(int anchor) {
    if (curPos < anchor) {
        selStart = curPos;
        selEnd = anchor;
    } else {
        selStart = anchor;
        selEnd = curPos;
    }
}

void TInputLine::handleEvent(TEvent& event) {
    TView::handleEvent(event);
    if (!(state & sfSelected)) return;
    if (event.what == evMouseDown) {
        if (event.mouse.eventFlags & meDoubleClick) {
            selectAll(true);
        } else {
            const int anchor = mousePos(event);
            // The body runs before the first wait, so a plain click places the cursor and leaves
            // an empty selection.
            do {
                curPos = mousePos(event);
                adjustSelectBlock(anchor);
                drawView();
            } while (mouseEvent(event, evMouseMove | evMouseAuto));
        }
        clearEvent(event);
        return;
    }
    if (event.what != evKeyDown) return;
    KeyDownEvent& k = event.keyDown;
    if (k.controlKeyState & (kbAltShift | kbCtrlShift)) {
        // Alt and Ctrl combinations belong to buttons, labels and menus; only the WordStar
        // control characters are editing keys.
        if ((k.keyCode & 0xFF) == 0 || (k.keyCode & 0xFF) >= 0x20) return;
    }
    const int len = length();
    const bool extend = (k.controlKeyState & kbShift) != 0;
    const int anchor = selStart == curPos ? selEnd : selStart;
    switch (ctrlToArrow(k.keyCode)) {
        case kbLeft:
            if (curPos > 0) --curPos;
            break;
        case kbRight:
            if (curPos < len) ++curPos;
            break;
        case kbHome: curPos = 0; break;
        case kbEnd: curPos = len; break;
        case kbBack:
            // Without a selection the character before the cursor becomes one, so deleteSelect
            // serves both cases.
            if (selStart == selEnd && curPos > 0) {
                selStart = curPos - 1;
                selEnd = curPos;
            }
            deleteSelect();
            break;
        case kbDel:
            if (selStart == selEnd && curPos < len) {
                selStart = curPos;
                selEnd = curPos + 1;
            }
            deleteSelect();
            break;
        case kbIns: setState(sfCursorIns, !(state & sfCursorIns)); break;
        default: {
            const char32_t c = k.ch;
            if (c >= 0x20 && c != 0x7F && !(k.controlKeyState & kbAltShift)) {
                // The selection goes first, so the typed character replaces it and the length test
                // below sees the shortened text.
                deleteSelect();
                std::u32string u = chars(data);
                // In this state typing overwrites: the character under the cursor is erased, which
                // also makes room in a full line. Otherwise a full line drops the typed character.
                if ((state & sfCursorIns) && curPos < static_cast<int>(u.size()))
                    u.erase(static_cast<std::size_t>(curPos), 1);
                if (static_cast<int>(u.size()) < maxLen) {
                    u.insert(static_cast<std::size_t>(curPos), 1, c);
                    ++curPos;
                }
                data = utf8Encode(u);
            } else if ((k.keyCode & 0xFF) == 0x19) {  // Ctrl+Y empties the line
                data.clear();
                curPos = 0;
            } else {
                // Keys not used here, such as Enter, stay uncleared so that other views can handle
                // them.
                return;
            }
        }
    }
    const int movedKey = ctrlToArrow(k.keyCode);
    const bool move =
        movedKey == kbLeft || movedKey == kbRight || movedKey == kbHome || movedKey == kbEnd;
    if (extend && move) {
        adjustSelectBlock(anchor);
    } else {
        // Any other handled key drops the selection, including the range deleteSelect has just
        // removed.
        selStart = selEnd = 0;
    }
    scrollToCursor();
    drawView();
    clearEvent(event);
}

void TInputLine::scrollToCursor() {
    // The cursor stays in view, and no text is hidden at the start while there is room at the
    // end: typing over a long text that was scrolled shows what was typed.
    const int room = size.x - 2;
    if (firstPos > curPos) firstPos = curPos;
    firstPos = std::max(firstPos, curPos - room);
    // With room 10, a cursor at 25 in 30 characters moves firstPos from 0 to 15. If the text then
    // shrinks to 12 characters with the cursor at its end, firstPos falls to 2, so the line is
    // filled again.
    firstPos = std::max(0, std::min(firstPos, length() - room));
}

void TInputLine::selectAll(bool enable) {
    // The cursor goes after the text when the whole text fits before it; a longer text keeps
    // the cursor at its start, so that the line shows how the text begins: a number whose first
    // digits were scrolled away would read as another number.
    selStart = 0;
    selEnd = enable ? length() : 0;
    // With size.x 12, ten selected characters put the cursor at 10, eleven put it at 0.
    // Deselecting also returns it to 0.
    curPos = selEnd <= size.x - 2 ? selEnd : 0;
    firstPos = 0;
    drawView();
}

void TInputLine::setState(ushort aState, bool enable) {
    TView::setState(aState, enable);
    // Gaining the selection, or activation while selected, marks the whole text; losing either
    // clears the mark and resets cursor and scrolling.
    if (aState == sfSelected || (aState == sfActive && (state & sfSelected))) selectAll(enable);
    // draw picks its colour by sfFocused, so a focus change needs a redraw.
    if (aState & sfFocused) drawView();
}

bool TInputLine::valid(ushort) {
    return true;
}

}  // namespace tui
