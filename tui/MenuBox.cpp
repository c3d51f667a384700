#include "tui/MenuBox.h"

#include <algorithm>

#include "tui/Menu.h"
#include "tui/Text.h"

namespace tui {

TMenuBox::TMenuBox(const TRect& bounds, TMenu* aMenu, TMenuView* aParentMenu)
    : TMenuView(getRect(bounds, aMenu, bounds), aMenu, aParentMenu) {
    state |= sfShadow;
    options |= ofPreProcess;
}

TRect TMenuBox::getRect(const TRect& bounds, TMenu* aMenu, const TRect&) {
    int w = 10;
    int h = 2;
    if (aMenu != nullptr) {
        for (TMenuItem* p = aMenu->items; p != nullptr; p = p->next) {
            if (!p->isSeparator()) {
                // The 6 cells cover frame and margins. An item "Open" with the key text "F3" needs
                // 4 + 6 + 2 + 2 = 14, while a submenu item needs 3 more cells for its arrow.
                int l = cstrlen(p->name) + 6;
                if (p->command == 0)
                    l += 3;
                else if (!p->param.empty())
                    l += cstrlen(p->param) + 2;
                w = std::max(l, w);
            }
            ++h;
        }
    }
    TRect r = bounds;
    // The bounds are the space available. A box that does not fit from the top left corner is set
    // against the opposite edge instead: 14 cells in columns 70 to 80 start at 66, left of the
    // given bounds.
    if (r.a.x + w < r.b.x)
        r.b.x = r.a.x + w;
    else
        r.a.x = r.b.x - w;
    if (r.a.y + h < r.b.y)
        r.b.y = r.a.y + h;
    else
        r.a.y = r.b.y - h;
    return r;
}

void TMenuBox::draw() {
    const ushort cNormal = getColor(0x0301);
    const ushort cSelect = getColor(0x0604);
    const ushort cNormDisabled = getColor(0x0202);
    const ushort cSelDisabled = getColor(0x0505);
    TDrawBuffer b;
    // The frame's characters in drawing order.
    auto frameLine = [&](char32_t left, char32_t fill, char32_t right, ushort color) {
        b.moveChar(0, U' ', cNormal, 1);
        b.moveChar(1, left, cNormal, 1);
        // Only the fill takes the item's color, so the highlight stays between the frame lines.
        b.moveChar(2, fill, color, size.x - 4);
        b.moveChar(size.x - 2, right, cNormal, 1);
        b.moveChar(size.x - 1, U' ', cNormal, 1);
    };
    int y = 0;
    frameLine(U'┌', U'─', U'┐', cNormal);
    writeBuf(0, y++, size.x, 1, b);
    if (menu != nullptr) {
        for (TMenuItem* p = menu->items; p != nullptr; p = p->next) {
            ushort color = cNormal;
            if (p->isSeparator()) {
                frameLine(U'├', U'─', U'┤', cNormal);
            } else {
                if (p->disabled)
                    color = p == current ? cSelDisabled : cNormDisabled;
                else if (p == current)
                    color = cSelect;
                frameLine(U'│', U' ', U'│', color);
                b.moveCStr(3, p->name, color);
                // Arrow and key text both end at column size.x - 4, one blank short of the frame.
                // In a box 14 wide, "F3" starts at 14 - 3 - 2 = 9.
                if (p->command == 0)
                    b.putChar(size.x - 4, U'►');
                else if (!p->param.empty())
                    b.moveStr(size.x - 3 - strwidth(p->param), p->param, color);
            }
            writeBuf(0, y++, size.x, 1, b);
        }
    }
    frameLine(U'└', U'─', U'┘', cNormal);
    writeBuf(0, y, size.x, 1, b);
}

TRect TMenuBox::getItemRect(TMenuItem* item) {
    int y = 1;
    for (TMenuItem* p = menu != nullptr ? menu->items : nullptr; p != nullptr; p = p->next) {
        // The columns match the colored fill in draw, without the frame. An item that is not in
        // this menu, null included, gets an empty rectangle.
        if (p == item) return TRect(2, y, size.x - 2, y + 1);
        ++y;
    }
    return TRect(0, 0, 0, 0);
}

}  // namespace tui
