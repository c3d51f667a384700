/*
 * Implements one-line fields that turn a click or Enter into an action and then report it to their
 * dialog. TField handles events and drawing, while the derived fields supply the action: pick from
 * a popup list, step through a list, or edit a number in a popup line. Each keeps its value beside
 * the shown text and changes both through setValue, so the two stay in step. The popup actions
 * copy their result out in the RunModal callback and store it only when the command was OK.
 */
#include "dispatcher/widgets/Field.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <locale>
#include <sstream>

#include "dispatcher/widgets/EditPopup.h"
#include "dispatcher/widgets/FieldCommands.h"
#include "dispatcher/widgets/ListPopup.h"
#include "dispatcher/widgets/Modal.h"
#include "tui/Keys.h"

namespace kordo {

namespace {

// Colours in the owning dialog's palette.
constexpr tui::uchar kColorStatic = 6;
constexpr tui::uchar kColorNormal = 26;
constexpr tui::uchar kColorFocused = 27;

// The integer part of a bound, held within 32 bits (the default maximum, 2^31, is one beyond).
std::int32_t wholePart(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<std::int32_t>(v);
}

}  // namespace

TField::TField(const tui::TRect& bounds, const char* text, int anId)
    : tui::TView(bounds), id(static_cast<std::int16_t>(anId)) {
    // ofFirstClick lets the click that selects the field also act on it, and the broadcast mask is
    // needed for the focus messages that trigger a redraw.
    options |= tui::ofSelectable | tui::ofFirstClick | tui::ofPostProcess;
    eventMask |= tui::evBroadcast;
    if (text == nullptr) {
        state &= ~tui::sfVisible;
    } else {
        text_.set(text);
    }
}

void TField::setText(std::string_view text) {
    text_.set(text);
    drawView();
    if ((state & tui::sfVisible) == 0) show();
}

void TField::draw() {
    tui::uchar index = kColorNormal;
    // A field that cannot be selected takes the static colour whatever its focus state, so this
    // test comes first.
    if ((options & tui::ofSelectable) == 0) {
        index = kColorStatic;
    } else if ((state & tui::sfFocused) != 0) {
        index = kColorFocused;
    }
    const auto color = static_cast<tui::ushort>(getColor(index) & 0xFF);
    tui::TDrawBuffer b;
    // The whole row is blanked first, so a shorter text leaves nothing of a longer one; column 0
    // stays a blank margin.
    b.moveChar(0, U' ', color, size.x);
    if (size.x > 1) b.moveStr(1, text_.view(), color, size.x - 1);
    writeLine(0, 0, size.x, size.y, b);
}

void TField::handleEvent(tui::TEvent& event) {
    if ((options & tui::ofSelectable) == 0) return;
    tui::TView::handleEvent(event);
    bool act = false;
    switch (event.what) {
        case tui::evMouseDown: act = true; break;
        case tui::evKeyDown:
            // With post-processing on, the field can also be offered keys meant for another view,
            // so Enter counts only with the focus.
            act = event.keyDown.keyCode == tui::kbEnter && (state & tui::sfFocused) != 0;
            break;
        case tui::evBroadcast:
            // The broadcast is not cleared, because other views need it too.
            if (event.message.command == tui::cmReceivedFocus ||
                event.message.command == tui::cmReleasedFocus) {
                drawView();
            }
            break;
        default: break;
    }
    if (!act) return;
    // Cleared before the action, which may run a modal popup with an event loop of its own.
    clearEvent(event);
    action();
    // Posted after each action, even when a popup was cancelled and the value is the same, so the
    // receiver cannot take it as proof of a change.
    if (id != -1) {
        tui::TEvent changed = tui::TEvent::command(cmFieldChanged, this);
        putEvent(changed);
    }
}

TChoiceField::TChoiceField(const tui::TRect& bounds, const THCollection& list, std::int32_t value,
                           int anId)
    : TField(bounds, "", anId), value_(value) {
    // During construction this reaches TChoiceField's own setValue, not an override in a derived
    // class.
    setList(list);
}

TChoiceField::TChoiceField(const tui::TRect& bounds, int anId) : TField(bounds, nullptr, anId) {}

void TChoiceField::setList(const THCollection& list) {
    list_.reset();
    if (list.empty()) {
        value_ = 0;
    } else {
        list_ = std::make_unique<THCollection>();
        list_->assign(list);
    }
    setValue(value_);
}

void TChoiceField::setValue(std::int32_t value) {
    if (!list_) {
        setText("");
        return;
    }
    // The value is taken back from the item found, so value_ always belongs to the item shown.
    const int i = list_->indexOf(value);
    value_ = list_->valueAt(i);
    setText(list_->textAt(i));
}

void TChoiceField::action() {
    if (!list_) return;
    std::int32_t chosen = value_;
    bool ok = false;
    RunModal(Over(new TListPopup(DesktopRect(this), *list_, value_), this),
             [&](TListPopup* popup, tui::ushort command) {
                 ok = command == tui::cmOK;
                 chosen = popup->chosen;
             });
    if (ok) setValue(chosen);
}

void TToggleField::action() {
    if (!list_) return;
    // With three items, index 2 steps to 3 and wraps to 0. setList never keeps an empty list, so
    // item 0 exists.
    int i = list_->indexOf(value_) + 1;
    if (i >= list_->count()) i = 0;
    setValue(list_->valueAt(i));
}

// Flags are set before others are cleared, so one named in both ends up cleared. With 2 decimals,
// the fixed flag and width 8, 3.14159 becomes four blanks and "3.14"; with 0 decimals the stream
// keeps its default precision.
std::string FormatNumber(double v, int decimals, FormatFlags set, FormatFlags clear, int width) {
    std::ostringstream out;
    out.imbue(std::locale::classic());  // the same digits in every locale
    if (decimals != 0) out.precision(decimals);
    if (set != FormatFlags{}) out.setf(set);
    if (clear != FormatFlags{}) out.unsetf(clear);
    if (width > 0) out.width(width);
    // -0.0 and 0.0 are the same number; the sign would tell the operator otherwise.
    out << (v == 0 ? 0.0 : v);
    return out.str();
}

TRealField::TRealField(const tui::TRect& bounds) : TField(bounds, nullptr, -1) {}

// Only stores the bounds: the present value is not checked against them, and they take effect at
// the next edit.
void TRealField::setRange(std::int32_t minimum, std::int32_t maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
}

void TRealField::setFormat(int decimals, FormatFlags set, FormatFlags clear) {
    decimals_ = static_cast<std::int16_t>(decimals);
    set_ = set;
    clear_ = clear;
}

std::string TRealField::format(double v, int width) const {
    return FormatNumber(v, decimals_, set_, clear_, width);
}

void TRealField::setValue(double v) {
    value_ = v;
    // One column less than the field, matching the margin that draw leaves on the left.
    setText(format(v, size.x - 1));
}

void TRealField::action() {
    tui::TRect r = DesktopRect(this);
    // One column more for the list button: a field 10 wide gets a popup 11 wide, with the line in
    // columns 0 to 9 and the button in column 10.
    r.b.x += 1;
    auto* popup = Over(new TEditPopup(r), this);
    const tui::TRect lineRect(0, 0, size.x, 1);
    auto* line = new TRealInputLine(lineRect, std::max(2 * size.x, kNumberTextMax), minimum_,
                                    maximum_, decimals_, set_, clear_);
    // Width 0 leaves out the padding, so the editor starts without leading blanks. The same text
    // is saved as the one to fall back to.
    const std::string text = format(value_, 0);
    line->setText(text);
    line->saved.set(text);
    popup->insert(line);

    THCollection range;
    for (const double bound : {minimum_, maximum_})
        range.addNumber(wholePart(bound), wholePart(bound));
    // The apply flag is false, so the two bounds are only shown and picking one does not alter the
    // line.
    popup->insert(new TListButton(tui::TRect(size.x, 0, size.x + 1, 1), line, range, false, 0));
    line->select();

    double chosen = value_;
    bool ok = false;
    RunModal(popup, [&](TEditPopup*, tui::ushort command) {
        ok = command == tui::cmOK;
        // Read here while the popup and its line still exist; value() also runs the range check
        // one last time.
        chosen = line->value();
    });
    if (ok) setValue(chosen);
}

}  // namespace kordo
