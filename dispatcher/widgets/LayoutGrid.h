// Placing controls by column and row, and fitting a dialog around them.
#pragma once

#include "tui/Rect.h"

namespace tui {
class TDialog;
}

namespace kordo {

// A rectangle whose top-left corner is the origin of the layout and whose bottom-right corner
// grows to cover every cell placed on it.
class TLayoutGrid {
public:
    TLayoutGrid(int originColumn, int originRow, int width = 0, int height = 0);
    // The rectangle from origin + (column, row) of the given size; the extent grows to cover it.
    tui::TRect cell(int column, int row, int width, int height);
    const tui::TRect& extent() const { return extent_; }

private:
    tui::TRect extent_;
};

// The smallest rectangle holding both.
tui::TRect RectUnion(const tui::TRect& a, const tui::TRect& b);

// The dialog's bounds become the rectangle grown by the margins on each side; it is centred when
// inserted and moves with its owner's lower right corner.
void FitDialog(tui::TDialog* dialog, const tui::TRect& r, int marginColumns, int marginRows);

}  // namespace kordo
