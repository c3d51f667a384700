// A list viewer over a collection of texts (TStringCollection). Its record is TListBoxRec.
#pragma once

#include "tui/ListViewer.h"

namespace tui {

class TCollection;
class TStringCollection;

struct TListBoxRec {
    TCollection* items;
    int selection;
};

class TListBox : public TListViewer {
public:
    TListBox(const TRect& bounds, ushort aNumCols, TScrollBar* aScrollBar);
    // Destroys the list (it owns it).
    ~TListBox() override;

    ushort dataSize() override;
    void getData(void* rec) override;
    void setData(void* rec) override;
    std::string getText(int item, int maxLen) override;
    // Takes a new list (owned from now on; the old one is destroyed) and shows it.
    virtual void newList(TCollection* aList);
    TCollection* list() const { return items; }

protected:
    TCollection* items = nullptr;
};

}  // namespace tui
