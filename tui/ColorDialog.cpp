#include "tui/ColorDialog.h"

#include <algorithm>
#include <cstdint>

#include "tui/Button.h"
#include "tui/ColorParts.h"
#include "tui/Keys.h"
#include "tui/Label.h"
#include "tui/ScrollBar.h"
#include "tui/Text.h"

namespace tui {

namespace {

// Small numbers travel in the info pointer of the colour parts' broadcasts.
void* asInfo(int value) {
    // The number itself becomes the pointer value; it must only be read back with fromInfo and
    // never dereferenced.
    return reinterpret_cast<void*>(  // NOLINT(performance-no-int-to-ptr)
        static_cast<std::intptr_t>(value));
}

int fromInfo(const TEvent& event) {
    return static_cast<int>(reinterpret_cast<std::intptr_t>(event.message.infoPtr));
}

}  // namespace

TColorItem::TColorItem(std::string_view nm, uchar idx, TColorItem* nxt)
    : name(nm), index(idx), next(nxt) {}

TColorGroup::TColorGroup(std::string_view nm, TColorItem* itm, TColorGroup* nxt)
    : name(nm), items(itm), next(nxt) {}

// Frees its own items but not the groups behind next; those are deleted one by one by the dialog's
// destructor.
TColorGroup::~TColorGroup() {
    while (items != nullptr) {
        TColorItem* i = items;
        // Step on before the delete, since next lives inside the item being deleted.
        items = items->next;
        delete i;
    }
}

// Returns the head of the chain, not the group that received the item, so a sum can go on. In D +
// a + M + b, a goes to D because it is still the last group, and b goes to M.
TColorGroup& operator+(TColorGroup& g, TColorItem& i) {
    TColorGroup* grp = &g;
    while (grp->next != nullptr) grp = grp->next;
    if (grp->items == nullptr) {
        grp->items = &i;
    } else {
        TColorItem* cur = grp->items;
        while (cur->next != nullptr) cur = cur->next;
        cur->next = &i;
    }
    return g;
}

TColorGroup& operator+(TColorGroup& g1, TColorGroup& g2) {
    TColorGroup* cur = &g1;
    while (cur->next != nullptr) cur = cur->next;
    cur->next = &g2;
    return g1;
}

// Selectors: colours in rows of four, three columns each; the chosen one carries a mark.
TColorSelector::TColorSelector(const TRect& bounds, ColorSel aSelType)
    : TView(bounds), selType(aSelType) {
    options |= ofSelectable | ofFirstClick | ofFramed;
    eventMask |= evBroadcast;
}

void TColorSelector::draw() {
    TDrawBuffer b;
    for (int i = 0; i < size.y; ++i) {
        b.moveChar(0, U' ', 0x70, size.x);
        for (int j = 0; j < 4; ++j) {
            // Cells count row by row: row 2, column 1 is colour 9, drawn as three solid blocks
            // from screen column 3.
            const int c = i * 4 + j;
            // For colour 0 the attribute is 0, which moveChar takes as "keep", so these cells stay
            // at 0x70 and the solid block shows the black foreground.
            b.moveChar(j * 3, U'█', static_cast<ushort>(c), 3);
            if (c == color) {
                b.putChar(j * 3 + 1, U'◘');
                if (c == 0) b.putAttribute(j * 3 + 1, 0x70);
            }
        }
        writeLine(0, i, size.x, 1, b);
    }
}

void TColorSelector::colorChanged() {
    message(owner, evBroadcast,
            selType == csForeground ? cmColorForegroundChanged : cmColorBackgroundChanged,
            asInfo(color));
}

void TColorSelector::handleEvent(TEvent& event) {
    TView::handleEvent(event);
    // Background colours use three bits, so they end at 7 and fill two rows; foreground colours
    // end at 15 and fill four.
    const int maxCol = selType == csBackground ? 7 : 15;
    switch (event.what) {
        case evMouseDown: {
            const uchar old = color;
            do {
                if (mouseInView(event.mouse.where)) {
                    const TPoint m = makeLocal(event.mouse.where);
                    // Three columns make one colour: a click at x = 7, y = 2 gives 2 * 4 + 7 / 3 =
                    // 10.
                    const int c = m.y * 4 + m.x / 3;
                    if (c >= 0 && c <= maxCol) color = static_cast<uchar>(c);
                    drawView();
                }
            } while (mouseEvent(event, evMouseMove));
            // While the mouse is tracked only this view is redrawn; the change is reported once
            // afterwards, and not at all if the colour ends where it began.
            if (old != color) colorChanged();
            clearEvent(event);
            break;
        }
        case evKeyDown: {
            int c = color;
            switch (ctrlToArrow(event.keyDown.keyCode)) {
                case kbLeft: c = c > 0 ? c - 1 : maxCol; break;
                case kbRight: c = c < maxCol ? c + 1 : 0; break;
                // Up and down wrap within the same column. With maxCol 15, up from 2 gives 2 + 15
                // - 3 = 14, and down from 14 gives 14 - 12 = 2.
                case kbUp: c = c > 3 ? c - 4 : c + maxCol - 3; break;
                case kbDown: c = c < maxCol - 3 ? c + 4 : c - (maxCol - 3); break;
                // Other keys leave without clearing the event, so it stays available to other
                // views.
                default: return;
            }
            color = static_cast<uchar>(c);
            colorChanged();
            drawView();
            clearEvent(event);
            break;
        }
        case evBroadcast:
            if (event.message.command == cmColorSet) {
                // Splits the attribute: 0x1E marks 1 in the background selector and 14 in the
                // foreground one. The event is not cleared, because both selectors need it.
                const int attr = fromInfo(event);
                color =
                    static_cast<uchar>(selType == csBackground ? (attr >> 4) & 0x07 : attr & 0x0F);
                drawView();
            }
            break;
        default: break;
    }
}

TColorDisplay::TColorDisplay(const TRect& bounds, std::string_view aText)
    : TView(bounds), text(aText) {
    eventMask |= evBroadcast;
}

void TColorDisplay::draw() {
    const uchar c = color != nullptr ? *color : errorAttr;
    // A minimum of 1 keeps the loop below advancing when the text is empty.
    const int len = std::max(1, strwidth(text));
    TDrawBuffer b;
    b.moveChar(0, U' ', c, size.x);
    // Only whole copies are drawn: a width of 14 holds "Text " at 0 and 5, and the last four cells
    // stay blank.
    for (int i = 0; i + len <= size.x; i += len) b.moveStr(i, text, c);
    writeLine(0, 0, size.x, size.y, b);
}

// Replaces one half of the attribute and keeps the other, writing through the pointer into the
// palette being edited. From 0x1E, background 4 gives 0x4E and foreground 9 gives 0x19. Without an
// entry the reports are ignored.
void TColorDisplay::handleEvent(TEvent& event) {
    TView::handleEvent(event);
    if (event.what != evBroadcast || color == nullptr) return;
    const int v = fromInfo(event);
    if (event.message.command == cmColorBackgroundChanged) {
        *color = static_cast<uchar>((*color & 0x0F) | ((v << 4) & 0xF0));
        drawView();
    } else if (event.message.command == cmColorForegroundChanged) {
        *color = static_cast<uchar>((*color & 0xF0) | (v & 0x0F));
        drawView();
    }
}

// Keeps the address, not a copy, so the entry must outlive its use here. The broadcast brings the
// selectors in line with the new entry; with nullptr nothing is sent and they keep their marks.
void TColorDisplay::setColor(uchar* aColor) {
    color = aColor;
    if (color != nullptr) message(owner, evBroadcast, cmColorSet, asInfo(*color));
    drawView();
}

TColorGroupList::TColorGroupList(const TRect& bounds, TScrollBar* aScrollBar, TColorGroup* aGroups)
    : TListViewer(bounds, 1, nullptr, aScrollBar), groups(aGroups) {
    int n = 0;
    for (TColorGroup* g = groups; g != nullptr; g = g->next) ++n;
    setRange(n);
}

// Walks the chain, so a position past the end gives nullptr, which callers have to test for.
TColorGroup* TColorGroupList::groupAt(int item) const {
    TColorGroup* g = groups;
    while (g != nullptr && item-- > 0) g = g->next;
    return g;
}

std::string TColorGroupList::getText(int item, int maxLen) {
    const TColorGroup* g = groupAt(item);
    return g != nullptr ? utf8Left(g->name, maxLen) : std::string();
}

void TColorGroupList::focusItem(int item) {
    // The base call comes first so that focused already names the new group: the broadcast below
    // leads back to the dialog, which stores the item position in the group at groupList->focused.
    TListViewer::focusItem(item);
    if (TColorGroup* g = groupAt(item)) message(owner, evBroadcast, cmNewColorItem, g);
}

TColorItemList::TColorItemList(const TRect& bounds, TScrollBar* aScrollBar, TColorItem* aItems)
    : TListViewer(bounds, 1, nullptr, aScrollBar), items(aItems) {
    eventMask |= evBroadcast;
    int n = 0;
    for (TColorItem* i = items; i != nullptr; i = i->next) ++n;
    setRange(n);
}

TColorItem* TColorItemList::itemAt(int item) const {
    TColorItem* i = items;
    while (i != nullptr && item-- > 0) i = i->next;
    return i;
}

std::string TColorItemList::getText(int item, int maxLen) {
    const TColorItem* i = itemAt(item);
    return i != nullptr ? utf8Left(i->name, maxLen) : std::string();
}

void TColorItemList::focusItem(int item) {
    TListViewer::focusItem(item);
    // Two different numbers go out: the position in the list, then the palette index. Focusing the
    // second item, whose index is 9, sends 1 and then 9.
    message(owner, evBroadcast, cmSaveColorIndex, asInfo(item));
    if (TColorItem* i = itemAt(item))
        message(owner, evBroadcast, cmNewColorIndex, asInfo(i->index));
}

void TColorItemList::handleEvent(TEvent& event) {
    TListViewer::handleEvent(event);
    if (event.what == evBroadcast && event.message.command == cmNewColorItem) {
        auto* group = static_cast<TColorGroup*>(event.message.infoPtr);
        items = group->items;
        int n = 0;
        for (TColorItem* i = items; i != nullptr; i = i->next) ++n;
        // Focus and scroll position are reset before the new range is set, as the old ones may lie
        // beyond a shorter list.
        focused = 0;
        topItem = 0;
        setRange(n);
        // Returns to the item last used in this group, or to the first if that position does not
        // exist. This call also starts the reports that update the sample.
        focusItem(group->index < n ? group->index : 0);
        drawView();
    }
}

namespace {

// Columns the lists need beyond their standard widths for the longest group and item names.
TPoint extraWidths(const TColorGroup* groups) {
    int group = 0;
    int item = 0;
    for (const TColorGroup* g = groups; g != nullptr; g = g->next) {
        group = std::max(group, strwidth(g->name));
        for (const TColorItem* i = g->items; i != nullptr; i = i->next)
            item = std::max(item, strwidth(i->name));
    }
    // 15 and 20 are the standard list widths, and 2 is added to the longest name. A longest group
    // name of 18 columns needs 18 + 2 - 15 = 5 more; shorter names never shrink a list.
    return {std::max(0, group + 2 - 15), std::max(0, item + 2 - 20)};
}

}  // namespace

TColorDialog::TColorDialog(TPalette* aPalette, TColorGroup* aGroups)
    : TDialog(TRect(0, 0, 61 + extraWidths(aGroups).x + extraWidths(aGroups).y, 18), "Colors"),
      groups(aGroups) {
    options |= ofCentered;
    // Computed again from the finished member; the base class initializer had to use the parameter
    // because groups is not yet set at that point.
    const TPoint extra = extraWidths(groups);
    const int g = extra.x;            // shift of the item list
    const int r = extra.x + extra.y;  // shift of everything right of it
    auto* sb = new TScrollBar(TRect(18 + g, 3, 19 + g, 14));
    insert(sb);
    groupList = new TColorGroupList(TRect(3, 3, 18 + g, 14), sb, groups);
    insert(groupList);
    insert(new TLabel(TRect(2, 2, 8, 3), "~G~roup", groupList));

    sb = new TScrollBar(TRect(41 + r, 3, 42 + r, 14));
    insert(sb);
    itemList = new TColorItemList(TRect(21 + g, 3, 41 + r, 14), sb,
                                  groups != nullptr ? groups->items : nullptr);
    insert(itemList);
    insert(new TLabel(TRect(20 + g, 2, 25 + g, 3), "~I~tem", itemList));

    forSel = new TColorSelector(TRect(45 + r, 3, 57 + r, 7), TColorSelector::csForeground);
    insert(forSel);
    insert(new TLabel(TRect(45 + r, 2, 57 + r, 3), "~F~oreground", forSel));

    bakSel = new TColorSelector(TRect(45 + r, 9, 57 + r, 11), TColorSelector::csBackground);
    insert(bakSel);
    insert(new TLabel(TRect(45 + r, 8, 57 + r, 9), "~B~ackground", bakSel));

    display = new TColorDisplay(TRect(44 + r, 12, 58 + r, 14), "Text ");
    insert(display);

    insert(new TButton(TRect(36 + r, 15, 46 + r, 17), "O~K~", cmOK, bfDefault));
    insert(new TButton(TRect(48 + r, 15, 58 + r, 17), "Cancel", cmCancel, bfNormal));
    selectNext(false);
    // Last, because loading a palette focuses the first group, and the resulting broadcasts need
    // the lists, sample and selectors in place.
    if (aPalette != nullptr) setData(aPalette);
}

TColorDialog::~TColorDialog() {
    while (groups != nullptr) {
        TColorGroup* g = groups;
        groups = groups->next;
        delete g;
    }
}

ushort TColorDialog::dataSize() {
    return static_cast<ushort>(pal.size());
}

void TColorDialog::getData(void* rec) {
    *static_cast<TPalette*>(rec) = pal;
}

void TColorDialog::setData(void* rec) {
    pal = *static_cast<TPalette*>(rec);
    // Detaches the sample first, so that it shows no entry if there is no group to focus;
    // otherwise focusing group 0 leads to a new entry through the broadcasts.
    display->setColor(nullptr);
    groupList->focusItem(0);
}

uchar TColorDialog::currentIndex() const {
    const TColorItem* i = itemList->itemAt(itemList->focused);
    return i != nullptr ? i->index : 0;
}

// Entries count from 1, so index 0 and indexes beyond the palette leave the sample without a
// colour to edit.
void TColorDialog::showIndex(uchar index) {
    if (index >= 1 && index <= pal.size())
        display->setColor(&pal[index]);
    else
        display->setColor(nullptr);
}

void TColorDialog::handleEvent(TEvent& event) {
    if (event.what == evBroadcast && event.message.command == cmNewColorIndex) {
        showIndex(static_cast<uchar>(fromInfo(event)));
        // This report is meant for the dialog alone and stops here, whereas the saved position
        // below is still passed on to the base class.
        clearEvent(event);
        return;
    }
    if (event.what == evBroadcast && event.message.command == cmSaveColorIndex) {
        if (TColorGroup* g = groupList->groupAt(groupList->focused))
            g->index = static_cast<uchar>(fromInfo(event));
    }
    TDialog::handleEvent(event);
}

}  // namespace tui
