#include "dispatcher/widgets/LayoutGrid.h"

#include <algorithm>

#include "tui/Dialog.h"
#include "tui/Frame.h"

namespace kordo {

TLayoutGrid::TLayoutGrid(int originColumn, int originRow, int width, int height)
    : extent_(originColumn, originRow, originColumn + width, originRow + height) {}

tui::TRect TLayoutGrid::cell(int column, int row, int width, int height) {
    const int ax = extent_.a.x + column;
    const int ay = extent_.a.y + row;
    const tui::TRect r(ax, ay, ax + width, ay + height);
    extent_.b.x = std::max(extent_.b.x, r.b.x);
    extent_.b.y = std::max(extent_.b.y, r.b.y);
    return r;
}

tui::TRect RectUnion(const tui::TRect& a, const tui::TRect& b) {
    return tui::TRect(std::min(a.a.x, b.a.x), std::min(a.a.y, b.a.y), std::max(a.b.x, b.b.x),
                      std::max(a.b.y, b.b.y));
}

void FitDialog(tui::TDialog* dialog, const tui::TRect& r, int marginColumns, int marginRows) {
    tui::TRect bounds = r;
    bounds.grow(marginColumns, marginRows);
    // The controls are already in place: only the frame follows the new size.
    dialog->setBounds(bounds);
    if (dialog->frame != nullptr) dialog->frame->changeBounds(dialog->getExtent());
    dialog->options |= tui::ofCentered;
    dialog->growMode = tui::gfGrowLoX | tui::gfGrowLoY | tui::gfGrowHiX | tui::gfGrowHiY;
}

}  // namespace kordo
