/*
 * Implements the number editor that pops up over a field: a line that can return to a saved text,
 * a version of it that holds to a numeric range, and a button that opens a list beside it. Key and
 * mouse events reach the range line first, which refuses a character that would not fit, then the
 * value line, which handles restoring and accepting, then the plain input line. The range check
 * runs after an event has been consumed and reads the text through ReadNumber. The owner must fill
 * the saved text before events arrive, since each rejected entry falls back to it.
 */
#include "dispatcher/widgets/EditPopup.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <string>

#include "dispatcher/widgets/ListPopup.h"
#include "dispatcher/widgets/Modal.h"
#include "tui/Keys.h"

namespace kordo {

TEditPopup::TEditPopup(const tui::TRect& bounds) : TFieldDialog(bounds, "") {
    state &= ~tui::sfShadow;
}

TValueInputLine::TValueInputLine(const tui::TRect& bounds, int aMaxLen)
    : tui::TInputLine(bounds, aMaxLen) {}

void TValueInputLine::restore() {
    setText(saved.view());
}

void TValueInputLine::handleEvent(tui::TEvent& event) {
    // Tested before the base class gets the event, so Ins restores the text here and does not
    // reach the base line's own key handling.
    if (event.what == tui::evKeyDown && event.keyDown.keyCode == tui::kbIns &&
        (state & tui::sfSelected) != 0) {
        restore();
        clearEvent(event);
        return;
    }
    if ((event.what == tui::evMouseDown && (event.mouse.eventFlags & tui::meDoubleClick) != 0) ||
        (event.what == tui::evKeyDown && event.keyDown.keyCode == tui::kbEnter)) {
        // The acceptance is queued as a command, not acted on here. TRealInputLine therefore runs
        // its check on the cleared event before the command is fetched.
        tui::TEvent accepted = tui::TEvent::command(cmFieldAccept, nullptr);
        putEvent(accepted);
        clearEvent(event);
        return;
    }
    tui::TInputLine::handleEvent(event);
}

tui::TPalette& TValueInputLine::getPalette() const {
    static tui::TPalette palette("\x13\x13\x13\x13", 4);
    return palette;
}

// Works in two passes: the first finds the extent of the number without converting, the second
// cleans up that piece and converts it. For " +1,5e3x" the extent is "+1,5e3", which becomes
// "1.5e3" and gives 1500. Since ok tells only whether the text was non-empty, "abc" gives 0 with
// ok true.
double ReadNumber(std::string_view text, bool* ok) {
    if (ok != nullptr) *ok = !text.empty();
    std::size_t i = 0;
    auto digitAt = [&](std::size_t k) {
        return k < text.size() && std::isdigit(static_cast<unsigned char>(text[k])) != 0;
    };
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    const std::size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    bool digits = false;
    while (digitAt(i)) ++i, digits = true;
    const std::size_t mark = i;
    if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
        ++i;
        while (digitAt(i)) ++i, digits = true;
    }
    // A sign or a mark without a digit, such as "-" or ".", is no number.
    if (!digits) return 0;
    std::size_t end = i;
    bool tinyExponent = false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t k = i + 1;
        const bool minus = k < text.size() && text[k] == '-';
        if (k < text.size() && (text[k] == '+' || text[k] == '-')) ++k;
        // The exponent counts only if a digit follows; otherwise end stays before the letter, and
        // "2e+" reads as 2.
        if (digitAt(k)) {
            while (digitAt(k)) ++k;
            end = k;
            tinyExponent = minus;
        }
    }
    // Read with the C locale's rules whatever the process locale is: under a decimal-comma
    // locale strtod would stop at the point.
    std::string number(text.substr(start, end - start));
    // mark is an index into text while number begins at start, hence the subtraction: in " 1,5"
    // the comma is at 2 in text and at 1 in number.
    if (mark < text.size() && text[mark] == ',') number[mark - start] = '.';
    const bool negative = number.front() == '-';
    // std::from_chars accepts no leading plus, so the sign is taken off here and a minus is
    // applied again on return.
    if (number.front() == '+' || negative) number.erase(0, 1);
    double v = 0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), v);
    // On this error from_chars leaves v unchanged, so the exponent's sign decides: "1e-999" gives
    // 0 and "1e999" gives HUGE_VAL, which check() then rejects as not finite.
    if (result.ec == std::errc::result_out_of_range) v = tinyExponent ? 0.0 : HUGE_VAL;
    return negative ? -v : v;
}

TRealInputLine::TRealInputLine(const tui::TRect& bounds, int aMaxLen, double aMinimum,
                               double aMaximum, int aDecimals, FormatFlags set, FormatFlags clear)
    : TValueInputLine(bounds, aMaxLen),
      maximum(aMaximum),
      minimum(aMinimum),
      decimals(static_cast<std::int16_t>(aDecimals)),
      setFlags(set),
      clearFlags(clear) {}

// The result describes the text as it was found: false is returned and outOfRange stays 1 even
// though the saved text is back in the line.
bool TRealInputLine::check() {
    bool ok = false;
    const double v = ReadNumber(data, &ok);
    if (ok && (v > maximum || v < minimum || !std::isfinite(v))) ok = false;
    outOfRange = ok ? 0 : 1;
    if (!ok) restore();
    return ok;
}

void TRealInputLine::handleEvent(tui::TEvent& event) {
    // A character the full line would drop: the number typed is not the one the line would read.
    const bool typed = event.what == tui::evKeyDown && event.keyDown.ch >= 0x20 &&
                       event.keyDown.ch != 0x7F &&
                       (event.keyDown.controlKeyState & (tui::kbAltShift | tui::kbCtrlShift)) == 0;
    // Full means the character would need room: a selection would be replaced by it, and in
    // overwrite mode it takes the place of the one under the cursor, so neither case counts.
    const bool full = length() >= maxLen && selStart == selEnd &&
                      !((state & tui::sfCursorIns) != 0 && curPos < length());
    if (typed && full && (state & tui::sfSelected) != 0) {
        restore();
        clearEvent(event);
        outOfRange = 1;
        return;
    }
    TValueInputLine::handleEvent(event);
    // An event still set was not used by the line, so the text needs no check.
    if (event.what == tui::evNothing) check();
}

// The check may swap in the saved text, so the number has to be read after it.
double TRealInputLine::value() {
    check();
    return ReadNumber(data);
}

TListButton::TListButton(const tui::TRect& bounds, tui::TInputLine* aLine,
                         const THCollection& aList, bool anApply, std::int32_t aValue)
    : tui::TView(bounds), line(aLine), apply(anApply ? 1 : 0), value(aValue) {
    list.assign(aList);
    // Post-processing lets the button see a Down key that the focused line has left unused.
    options |= tui::ofPostProcess;
}

void TListButton::draw() {
    tui::TDrawBuffer b;
    b.moveCStr(0, "↓", getColor(0x0101));
    writeLine(0, 0, size.x, size.y, b);
}

tui::TPalette& TListButton::getPalette() const {
    static tui::TPalette palette("\x13", 1);
    return palette;
}

void TListButton::handleEvent(tui::TEvent& event) {
    tui::TView::handleEvent(event);
    const bool clicked = event.what == tui::evMouseDown && mouseInView(event.mouse.where);
    const bool down = event.what == tui::evKeyDown && event.keyDown.keyCode == tui::kbDown &&
                      line != nullptr && (line->state & tui::sfFocused) != 0;
    if (!clicked && !down) return;
    clearEvent(event);
    openList();
}

void TListButton::openList() {
    if (line == nullptr || list.empty()) return;
    line->select();
    // Starts at the current value and is replaced from the popup inside the callback; it takes
    // effect only after OK.
    std::int32_t chosen = value;
    bool ok = false;
    RunModal(Over(new TListPopup(DesktopRect(line), list, value), line),
             [&](TListPopup* popup, tui::ushort command) {
                 ok = command == tui::cmOK;
                 chosen = popup->chosen;
             });
    // Without the apply flag the list is for looking at only: the choice is dropped and the line
    // keeps its text.
    if (ok && apply == 1) {
        line->setText(list.textAt(list.indexOf(chosen)));
        value = chosen;
    }
}

}  // namespace kordo
