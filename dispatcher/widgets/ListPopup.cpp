/*
 * Shows a value list in a popup by its field and keeps the value picked. TListPopup sizes itself
 * from the list's count and widest text, then fills a TValueListBox that holds its own copy. Enter
 * or a double click there becomes a cmFieldAccept command, and applyChanges turns the focused
 * index into chosen.
 */
#include "dispatcher/widgets/ListPopup.h"

#include "tui/DeskTop.h"
#include "tui/Keys.h"
#include "tui/Program.h"
#include "tui/ScrollBar.h"
#include "tui/Text.h"

namespace kordo {

TValueListBox::TValueListBox(const tui::TRect& bounds, tui::ushort aNumCols,
                             tui::TScrollBar* scrollBar, const THCollection& list)
    : tui::TListBox(bounds, aNumCols, scrollBar) {
    values_.assign(list);
    setRange(values_.count());
}

std::string TValueListBox::getText(int item, int maxLen) {
    if (item < 0 || item >= values_.count()) return {};
    return tui::utf8Left(values_.textAt(item), maxLen);
}

void TValueListBox::handleEvent(tui::TEvent& event) {
    const bool accept =
        (event.what == tui::evMouseDown && (event.mouse.eventFlags & tui::meDoubleClick) != 0) ||
        (event.what == tui::evKeyDown && event.keyDown.keyCode == tui::kbEnter);
    if (!accept) {
        tui::TListBox::handleEvent(event);
        return;
    }
    // The command carries a pointer into this box's own list, so it is valid only while the box
    // lives; with no item in focus it carries null.
    void* item = focused >= 0 && focused < values_.count() ? &values_.item(focused) : nullptr;
    tui::TEvent accepted = tui::TEvent::command(cmFieldAccept, item);
    putEvent(accepted);
    clearEvent(event);
}

ListPopupShape ShapeListPopup(int n, int w) {
    // With w = 8, 15 items give 10 rows in two columns, 2 * 8 + 1 = 17 wide, without a scroll bar;
    // a 21st item no longer fits the 2 * 10 places and brings one.
    if (n > 10) return {10, 2 * w + 1, 2, n > 20};
    return {n, w, 1, false};
}

tui::TRect ListPopupBounds(const tui::TRect& fieldRect, const ListPopupShape& shape,
                           tui::TPoint deskSize) {
    tui::TRect r = fieldRect;
    r.b.y = r.a.y + shape.rows;
    // A textWidth of 17 widens a field spanning x 10 to 15 to 10 to 29, and growing by one for the
    // frame makes it 9 to 30.
    if (r.b.x - r.a.x < shape.textWidth + 2) r.b.x = r.a.x + shape.textWidth + 2;
    r.grow(1, 1);
    if (r.b.x > deskSize.x) r.move(deskSize.x - r.b.x, 0);
    if (r.b.y > deskSize.y) r.move(0, deskSize.y - r.b.y);
    return r;
}

TListPopup::TListPopup(const tui::TRect& fieldRect, const THCollection& list, std::int32_t value)
    : TFieldDialog(ListPopupBounds(fieldRect, ShapeListPopup(list.count(), list.widest()),
                                   tui::TProgram::deskTop->size),
                   ""),
      chosen(value) {
    const ListPopupShape shape = ShapeListPopup(list.count(), list.widest());
    tui::TScrollBar* bar =
        shape.scrollBar ? standardScrollBar(tui::sbVertical | tui::sbHandleKeyboard) : nullptr;
    tui::TRect inside = getExtent();
    inside.grow(-1, -1);
    listBox = new TValueListBox(inside, static_cast<tui::ushort>(shape.columns), bar, list);
    insert(listBox);
    listBox->focusItem(list.indexOf(value));
    listBox->select();
}

void TListPopup::applyChanges() {
    const THCollection& values = listBox->values();
    // An empty list leaves chosen at the value the popup was opened with.
    if (listBox->focused >= 0 && listBox->focused < values.count()) {
        chosen = values.valueAt(listBox->focused);
    }
}

}  // namespace kordo
