// A list of items in one or more columns; items run down the first column, then the next. The
// focused item follows the keys, the mouse and the scroll bars.
#pragma once

#include <string>

#include "tui/View.h"

namespace tui {

class TScrollBar;

class TListViewer : public TView {
public:
    TListViewer(const TRect& bounds, ushort aNumCols, TScrollBar* aHScrollBar,
                TScrollBar* aVScrollBar);

    void changeBounds(const TRect& bounds) override;
    void draw() override;
    virtual void focusItem(int item);
    void focusItemNum(int item);
    TPalette& getPalette() const override;
    // The text of an item, at most maxLen columns.
    virtual std::string getText(int item, int maxLen);
    virtual bool isSelected(int item);
    void handleEvent(TEvent& event) override;
    // Reports the item as chosen (broadcast cmListItemSelected to the owner).
    virtual void selectItem(int item);
    void setRange(int aRange);
    void setState(ushort aState, bool enable) override;

    TScrollBar* hScrollBar;
    TScrollBar* vScrollBar;
    ushort numCols;
    int topItem = 0;
    int focused = 0;
    int range = 0;
};

}  // namespace tui
