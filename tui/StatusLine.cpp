/*
 * Shows a one-line bar of key texts and turns a key press or a click on a text into its command.
 * Definitions form a linked list, and items points at the list of the first one whose range holds
 * helpCtx. update() compares helpCtx with that of the top view and, on a change, picks the items
 * anew and redraws. Drawing and mouse lookup walk the same items and must count the same columns.
 */
#include "tui/StatusLine.h"

#include "tui/Text.h"

namespace tui {

TStatusItem::TStatusItem(std::string_view aText, ushort key, ushort cmd, TStatusItem* aNext)
    : next(aNext), text(aText), keyCode(key), command(cmd) {}

TStatusDef::TStatusDef(ushort aMin, ushort aMax, TStatusItem* someItems, TStatusDef* aNext)
    : next(aNext), min(aMin), max(aMax), items(someItems) {}

// The item goes to the end of the last definition in the chain, so in a chained sum items belong
// to the definition added just before them.
TStatusDef& operator+(TStatusDef& s1, TStatusItem& s2) {
    TStatusDef* def = &s1;
    while (def->next != nullptr) def = def->next;
    if (def->items == nullptr) {
        def->items = &s2;
    } else {
        TStatusItem* cur = def->items;
        while (cur->next != nullptr) cur = cur->next;
        cur->next = &s2;
    }
    return s1;
}

// Returning s1 keeps the head of the chain as the result, which the next + needs.
TStatusDef& operator+(TStatusDef& s1, TStatusDef& s2) {
    TStatusDef* cur = &s1;
    while (cur->next != nullptr) cur = cur->next;
    cur->next = &s2;
    return s1;
}

TStatusLine::TStatusLine(const TRect& bounds, TStatusDef& aDefs) : TView(bounds), defs(&aDefs) {
    options |= ofPreProcess;
    eventMask |= evBroadcast;
    growMode = gfGrowLoY | gfGrowHiX | gfGrowHiY;
    findItems();
}

// The definitions and items must come from new and belong to this line alone. Each next pointer is
// read before its object is deleted.
TStatusLine::~TStatusLine() {
    while (defs != nullptr) {
        TStatusDef* def = defs;
        defs = defs->next;
        while (def->items != nullptr) {
            TStatusItem* item = def->items;
            def->items = item->next;
            delete item;
        }
        delete def;
    }
}

TPalette& TStatusLine::getPalette() const {
    static TPalette palette("\x02\x03\x04\x05\x06\x07");
    return palette;
}

void TStatusLine::findItems() {
    // The first match wins and both limits count as inside, so a narrow range must stand before a
    // wide one that covers it.
    TStatusDef* p = defs;
    while (p != nullptr && (helpCtx < p->min || helpCtx > p->max)) p = p->next;
    items = p != nullptr ? p->items : nullptr;
}

void TStatusLine::draw() {
    drawSelect(nullptr);
}

void TStatusLine::drawSelect(TStatusItem* selected) {
    const ushort cNormal = getColor(0x0301);
    const ushort cSelect = getColor(0x0604);
    const ushort cNormDisabled = getColor(0x0202);
    const ushort cSelDisabled = getColor(0x0505);
    TDrawBuffer b;
    b.moveChar(0, U' ', cNormal, size.x);
    int i = 0;
    for (TStatusItem* t = items; t != nullptr; t = t->next) {
        if (t->text.empty()) continue;
        const int l = cstrlen(t->text);
        // An item takes its text plus a blank on each side: 10 columns of text at i = 0 fill
        // columns 0 to 11, and the next item starts at 12. One that does not fit still moves i on,
        // so later items and the hint are left out too.
        if (i + l < size.x) {
            ushort color;
            if (commandEnabled(t->command))
                color = t == selected ? cSelect : cNormal;
            else
                color = t == selected ? cSelDisabled : cNormDisabled;
            b.moveChar(i, U' ', color, 1);
            b.moveCStr(i + 1, t->text, color);
            b.moveChar(i + l + 1, U' ', color, 1);
        }
        i += l + 2;
    }
    if (i < size.x - 2) {
        const char* h = hint(helpCtx);
        if (h != nullptr && *h != 0) {
            b.moveStr(i, "│ ", cNormal);
            i += 2;
            b.moveStr(i, h, cNormal, size.x - i);
        }
    }
    writeLine(0, 0, size.x, 1, b);
}

TStatusItem* TStatusLine::itemMouseIsIn(TPoint mouse) {
    if (mouse.y != 0) return nullptr;
    int i = 0;
    for (TStatusItem* t = items; t != nullptr; t = t->next) {
        if (t->text.empty()) continue;
        // Same width as in drawSelect; k is the first column after the item.
        const int k = i + cstrlen(t->text) + 2;
        if (mouse.x >= i && mouse.x < k) return t;
        i = k;
    }
    return nullptr;
}

void TStatusLine::handleEvent(TEvent& event) {
    TView::handleEvent(event);
    switch (event.what) {
        case evMouseDown: {
            TStatusItem* t = nullptr;
            // Follows the mouse until release; t is null when the pointer was last seen off the
            // items, and then no command is sent.
            do {
                TStatusItem* in = itemMouseIsIn(makeLocal(event.mouse.where));
                if (t != in) drawSelect(t = in);
            } while (mouseEvent(event, evMouseMove));
            if (t != nullptr && commandEnabled(t->command)) {
                TEvent e = TEvent::command(t->command);
                putEvent(e);
            }
            clearEvent(event);
            drawView();
            break;
        }
        case evKeyDown:
            for (TStatusItem* t = items; t != nullptr; t = t->next) {
                if (event.keyDown.keyCode == t->keyCode && commandEnabled(t->command)) {
                    // The event is rewritten, not cleared, so it travels on as a command.
                    event.what = evCommand;
                    event.message.command = t->command;
                    event.message.infoPtr = nullptr;
                    return;
                }
            }
            break;
        case evBroadcast:
            if (event.message.command == cmCommandSetChanged) drawView();
            break;
        default: break;
    }
}

const char* TStatusLine::hint(ushort) {
    return "";
}

void TStatusLine::update() {
    TView* p = TopView();
    const ushort h = p != nullptr ? p->getHelpCtx() : hcNoContext;
    if (helpCtx != h) {
        helpCtx = h;
        findItems();
        drawView();
    }
}

}  // namespace tui
