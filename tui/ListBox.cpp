#include "tui/ListBox.h"

#include "tui/Collection.h"
#include "tui/Text.h"

namespace tui {

TListBox::TListBox(const TRect& bounds, ushort aNumCols, TScrollBar* aScrollBar)
    : TListViewer(bounds, aNumCols, nullptr, aScrollBar) {
    setRange(0);
}

TListBox::~TListBox() {
    delete items;
}

ushort TListBox::dataSize() {
    return sizeof(TListBoxRec);
}

void TListBox::getData(void* rec) {
    auto* p = static_cast<TListBoxRec*>(rec);
    p->items = items;
    p->selection = focused;
}

void TListBox::setData(void* rec) {
    auto* p = static_cast<TListBoxRec*>(rec);
    // The list goes in first because newList moves the focus to item 0, which would undo the
    // selection. A record from getData may carry the current pointer back; newList then keeps the
    // collection instead of deleting it.
    newList(p->items);
    focusItem(p->selection);
    drawView();
}

std::string TListBox::getText(int item, int maxLen) {
    if (items == nullptr) return {};
    const auto* text = static_cast<const char*>(items->at(item));
    return text != nullptr ? utf8Left(text, maxLen) : std::string();
}

void TListBox::newList(TCollection* aList) {
    if (aList != items) delete items;
    items = aList;
    setRange(items != nullptr ? items->getCount() : 0);
    if (range > 0) focusItem(0);
    drawView();
}

}  // namespace tui
