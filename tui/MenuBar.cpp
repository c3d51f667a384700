/*
 * Lays the titles out on one row and reports which cells each one covers. draw and getItemRect
 * each compute the positions, starting at column 1 with two padding cells per title, so a change
 * of layout must go into both.
 */
#include "tui/MenuBar.h"

#include "tui/Menu.h"
#include "tui/Text.h"

namespace tui {

TMenuBar::TMenuBar(const TRect& bounds, TMenu* aMenu) : TMenuView(bounds, aMenu) {
    growMode = gfGrowHiX;
    options |= ofPreProcess;
}

TMenuBar::TMenuBar(const TRect& bounds, TSubMenu& aMenu) : TMenuBar(bounds, new TMenu(aMenu)) {}

TMenuBar::~TMenuBar() {
    delete menu;
}

void TMenuBar::draw() {
    const ushort cNormal = getColor(0x0301);
    const ushort cSelect = getColor(0x0604);
    const ushort cNormDisabled = getColor(0x0202);
    const ushort cSelDisabled = getColor(0x0505);
    TDrawBuffer b;
    b.moveChar(0, U' ', cNormal, size.x);
    if (menu != nullptr) {
        int x = 1;
        for (TMenuItem* p = menu->items; p != nullptr; p = p->next) {
            if (p->isSeparator()) continue;
            const int l = cstrlen(p->name);
            // A title that does not fit is not drawn, but x still moves past it, which keeps the
            // positions in step with getItemRect.
            if (x + l < size.x) {
                ushort color;
                if (p->disabled)
                    color = p == current ? cSelDisabled : cNormDisabled;
                else
                    color = p == current ? cSelect : cNormal;
                b.moveChar(x, U' ', color, 1);
                b.moveCStr(x + 1, p->name, color);
                b.moveChar(x + l + 1, U' ', color, 1);
            }
            x += l + 2;
        }
    }
    writeBuf(0, 0, size.x, 1, b);
}

TRect TMenuBar::getItemRect(TMenuItem* item) {
    TRect r(1, 0, 1, 1);
    for (TMenuItem* p = menu != nullptr ? menu->items : nullptr; p != nullptr; p = p->next) {
        // Each rectangle starts where the previous one ended: two titles of four visible
        // characters get columns 1 to 6 and 7 to 12, as the right edge is exclusive.
        r.a.x = r.b.x;
        if (!p->isSeparator()) r.b.x += cstrlen(p->name) + 2;
        if (p == item) return r;
    }
    return TRect(0, 0, 0, 0);
}

}  // namespace tui
