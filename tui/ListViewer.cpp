#include "tui/ListViewer.h"

#include <algorithm>

#include "tui/Group.h"
#include "tui/Keys.h"
#include "tui/ScrollBar.h"
#include "tui/Text.h"

namespace tui {

TListViewer::TListViewer(const TRect& bounds, ushort aNumCols, TScrollBar* aHScrollBar,
                         TScrollBar* aVScrollBar)
    : TView(bounds),
      hScrollBar(aHScrollBar),
      vScrollBar(aVScrollBar),
      numCols(aNumCols ? aNumCols : 1) {
    options |= ofFirstClick | ofSelectable;
    eventMask |= evBroadcast;
    if (vScrollBar != nullptr) {
        // A single column pages by one row less than its height, so one item stays in sight. With
        // several columns a page is the whole view and an arrow step is one column: 10 rows in 3
        // columns give 30 and 10.
        const int pgSize = numCols == 1 ? size.y - 1 : size.y * numCols;
        const int arStep = numCols == 1 ? 1 : size.y;
        vScrollBar->setStep(pgSize, arStep);
    }
    if (hScrollBar != nullptr) hScrollBar->setStep(size.x / numCols, 1);
}

void TListViewer::changeBounds(const TRect& bounds) {
    TView::changeBounds(bounds);
    if (hScrollBar != nullptr) hScrollBar->setStep(size.x / numCols, hScrollBar->arStep);
    if (vScrollBar != nullptr) vScrollBar->setStep(size.y, vScrollBar->arStep);
}

TPalette& TListViewer::getPalette() const {
    static TPalette palette("\x1A\x1A\x1B\x1C\x1D");
    return palette;
}

std::string TListViewer::getText(int, int) {
    return {};
}

bool TListViewer::isSelected(int item) {
    return item == focused;
}

void TListViewer::draw() {
    // Both flags are needed. Without them the focused item falls through to the isSelected test
    // and gets the selected color instead of the focused one, and the cursor is not moved.
    const bool active = (state & (sfSelected | sfActive)) == (sfSelected | sfActive);
    const ushort normalColor = getColor(active ? 1 : 2);
    const ushort focusedColor = getColor(3);
    const ushort selectedColor = getColor(4);
    const int indent = hScrollBar != nullptr ? hScrollBar->value : 0;
    // The added cell holds the divider and pushes the last one out of view. A width of 40 in two
    // columns gives 21, so the dividers fall on cells 20 and 41 while only 0 to 39 are written.
    const int colWidth = size.x / numCols + 1;
    TDrawBuffer b;
    for (int i = 0; i < size.y; ++i) {
        for (int j = 0; j < numCols; ++j) {
            // Numbering runs down a column first: with 10 rows and topItem 0, row 3 of the second
            // column is item 13. handleEvent inverts this formula for the mouse, so both must
            // change together.
            const int item = j * size.y + i + topItem;
            const int curCol = j * colWidth;
            ushort color;
            if (active && focused == item && range > 0) {
                color = focusedColor;
                setCursor(curCol + 1, i);
            } else if (item < range && isSelected(item)) {
                color = selectedColor;
            } else {
                color = normalColor;
            }
            b.moveChar(curCol, U' ', color, colWidth);
            if (item < range) {
                // The horizontal offset is added to the requested length because those leading
                // characters are cut off again below. What remains is limited to colWidth - 2,
                // leaving one cell for the left margin and one for the divider.
                const std::u32string text = utf8Decode(getText(item, colWidth + indent));
                const std::u32string shown =
                    indent < static_cast<int>(text.size())
                        ? text.substr(static_cast<std::size_t>(indent),
                                      static_cast<std::size_t>(std::max(0, colWidth - 2)))
                        : std::u32string();
                b.moveStr(curCol + 1, utf8Encode(shown), color);
            } else if (i == 0 && j == 0) {
                b.moveStr(curCol + 1, "<empty>", getColor(1));
            }
            b.moveChar(curCol + colWidth - 1, U'│', getColor(5), 1);
        }
        writeLine(0, i, size.x, 1, b);
    }
}

void TListViewer::focusItem(int item) {
    focused = item;
    if (size.y <= 0) {
        // Nothing shows; only the focus moves.
    } else if (item < topItem) {
        // Several columns scroll by whole columns, so topItem is rounded down to a multiple of the
        // height: with 5 rows, going up to item 7 sets it to 5.
        topItem = numCols == 1 ? item : item - item % size.y;
    } else if (item >= topItem + size.y * numCols) {
        // Puts the item in the last column, or on the last row of a single one. With 5 rows, item
        // 12 gives topItem 8 in one column; in two columns it gives 12 - 2 - 5 = 5, showing items
        // 5 to 14.
        topItem = numCols == 1 ? item - size.y + 1 : item - item % size.y - size.y * (numCols - 1);
    }
    // With a bar this method does not draw by itself; the redraw comes from the cmScrollBarChanged
    // branch of handleEvent or from the caller.
    if (vScrollBar != nullptr)
        vScrollBar->setValue(item);
    else
        drawView();
}

void TListViewer::focusItemNum(int item) {
    // Callers may pass targets beyond either end: in a list of 8, paging down from item 6 lands on
    // item 7. An empty list leaves the focus untouched.
    if (item < 0)
        item = 0;
    else if (item >= range && range > 0)
        item = range - 1;
    if (range != 0) focusItem(item);
}

void TListViewer::selectItem(int) {
    message(owner, evBroadcast, cmListItemSelected, this);
}

void TListViewer::setRange(int aRange) {
    range = aRange;
    // The focus is pulled back before the bar is updated, so the bar receives a value inside its
    // new limits. Shrinking to 4 items moves focus 9 to 3; an empty list gives 0.
    if (focused >= aRange) focused = std::max(0, aRange - 1);
    if (vScrollBar != nullptr)
        vScrollBar->setParams(focused, 0, std::max(0, aRange - 1), vScrollBar->pgStep,
                              vScrollBar->arStep);
    else
        drawView();
}

void TListViewer::setState(ushort aState, bool enable) {
    TView::setState(aState, enable);
    if (aState & (sfSelected | sfActive | sfVisible)) {
        for (TScrollBar* bar : {hScrollBar, vScrollBar}) {
            if (bar == nullptr) continue;
            // The bars show only while the list is both active and visible, so they follow it when
            // its window loses activation.
            if (getState(sfActive) && getState(sfVisible))
                bar->show();
            else
                bar->hide();
        }
        drawView();
    }
}

void TListViewer::handleEvent(TEvent& event) {
    TView::handleEvent(event);
    if (event.what == evMouseDown) {
        const bool doubleClick = (event.mouse.eventFlags & meDoubleClick) != 0;
        const int colWidth = size.x / numCols + 1;
        int newItem = focused;
        do {
            const TPoint mouse = makeLocal(event.mouse.where);
            if (mouseInView(event.mouse.where)) {
                // With two columns of 21 cells and 10 rows, a press at x 25, y 3 gives 3 + 10 * 1
                // = item 13, plus topItem.
                newItem = mouse.y + size.y * (mouse.x / colWidth) + topItem;
            } else if (numCols == 1) {
                // Outside a single-column list, only the repeating auto events move the focus, one
                // item at a time. Plain moves there are ignored, so scrolling speed does not
                // depend on how much the mouse is shaken.
                if (event.what == evMouseAuto) newItem = mouse.y < 0 ? focused - 1 : focused + 1;
            }
            if (newItem != focused) {
                focusItemNum(newItem);
                drawView();
            }
        } while (mouseEvent(event, evMouseMove | evMouseAuto));
        focusItemNum(newItem);
        drawView();
        // newItem has not been clamped, so a double click on the blank rows below the last item
        // chooses nothing.
        if (doubleClick && range > newItem) selectItem(newItem);
        clearEvent(event);
    } else if (event.what == evKeyDown) {
        int newItem;
        if (event.keyDown.keyCode == kbSpace && focused < range) {
            selectItem(focused);
            newItem = focused;
        } else {
            switch (ctrlToArrow(event.keyDown.keyCode)) {
                case kbUp: newItem = focused - 1; break;
                case kbDown: newItem = focused + 1; break;
                case kbRight:
                    // Returning without clearing the event leaves the key for other views, such as
                    // a horizontal scroll bar, since one column has no neighbor to move to.
                    if (numCols <= 1) return;
                    newItem = focused + size.y;
                    break;
                case kbLeft:
                    if (numCols <= 1) return;
                    newItem = focused - size.y;
                    break;
                case kbPgDn: newItem = focused + size.y * numCols; break;
                case kbPgUp: newItem = focused - size.y * numCols; break;
                case kbHome: newItem = topItem; break;
                case kbEnd: newItem = topItem + size.y * numCols - 1; break;
                case kbCtrlPgDn: newItem = range - 1; break;
                case kbCtrlPgUp: newItem = 0; break;
                default: return;
            }
        }
        focusItemNum(newItem);
        drawView();
        clearEvent(event);
    } else if (event.what == evBroadcast && (options & ofSelectable)) {
        if (event.message.command == cmScrollBarClicked &&
            (event.message.infoPtr == hScrollBar || event.message.infoPtr == vScrollBar)) {
            focus();
        } else if (event.message.command == cmScrollBarChanged) {
            if (vScrollBar != nullptr && event.message.infoPtr == vScrollBar) {
                // The bar counts in items, because setRange gave it the limits 0 to range - 1, so
                // its value can serve directly as the new focus.
                focusItemNum(vScrollBar->value);
                drawView();
            } else if (hScrollBar != nullptr && event.message.infoPtr == hScrollBar) {
                drawView();
            }
        }
    }
}

}  // namespace tui
