// The popup list of a choice field or a list button.
#pragma once

#include <cstdint>

#include "dispatcher/widgets/FieldDialog.h"
#include "dispatcher/widgets/HCollection.h"
#include "tui/ListBox.h"

namespace kordo {

// A list box over its own copy of a value list, in one or two columns. Enter or a double click
// accepts the focused item (cmFieldAccept).
class TValueListBox : public tui::TListBox {
public:
    TValueListBox(const tui::TRect& bounds, tui::ushort numCols, tui::TScrollBar* scrollBar,
                  const THCollection& list);

    std::string getText(int item, int maxLen) override;
    void handleEvent(tui::TEvent& event) override;
    const THCollection& values() const { return values_; }

private:
    THCollection values_;
};

// Rows, text width and columns of the popup list for n items whose longest text has w columns.
struct ListPopupShape {
    int rows;
    int textWidth;
    int columns;
    bool scrollBar;
};
ListPopupShape ShapeListPopup(int n, int w);

// The popup's bounds under a field at fieldRect (desktop coordinates), kept inside a desktop of
// deskSize.
tui::TRect ListPopupBounds(const tui::TRect& fieldRect, const ListPopupShape& shape,
                           tui::TPoint deskSize);

// A framed list under a field; OK stores the focused item's value as the chosen value.
class TListPopup : public TFieldDialog {
public:
    TListPopup(const tui::TRect& fieldRect, const THCollection& list, std::int32_t value);

    void applyChanges() override;

    TValueListBox* listBox = nullptr;
    std::int32_t chosen;
};

}  // namespace kordo
