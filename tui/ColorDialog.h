// The colour dialog: groups of items, each item one entry of a palette, with selectors for the
// foreground and background colour and a sample. Built as
//   new TColorDialog(nullptr, &(*new TColorGroup("Desktop") + *new TColorItem("Color", 1)
//                                + *new TColorGroup("Menus") + *new TColorItem("Normal", 2)));
// The dialog owns the groups and their items.
#pragma once

#include <string>

#include "tui/Dialog.h"

namespace tui {

class TColorItem {
public:
    TColorItem(std::string_view nm, uchar idx, TColorItem* nxt = nullptr);
    std::string name;
    uchar index;
    TColorItem* next;
};

class TColorGroup {
public:
    TColorGroup(std::string_view nm, TColorItem* itm = nullptr, TColorGroup* nxt = nullptr);
    ~TColorGroup();
    TColorGroup(const TColorGroup&) = delete;
    TColorGroup& operator=(const TColorGroup&) = delete;
    std::string name;
    uchar index = 0;  // the item selected last
    TColorItem* items;
    TColorGroup* next;
};

// Appends an item to the last group of the chain g.
TColorGroup& operator+(TColorGroup& g, TColorItem& i);
// Chains a further group after g1.
TColorGroup& operator+(TColorGroup& g1, TColorGroup& g2);

class TColorSelector;
class TColorDisplay;
class TColorGroupList;
class TColorItemList;

class TColorDialog : public TDialog {
public:
    // aPalette may be nullptr; setData loads the palette to edit.
    TColorDialog(TPalette* aPalette, TColorGroup* aGroups);
    ~TColorDialog() override;

    // The record is a TPalette.
    ushort dataSize() override;
    void getData(void* rec) override;
    void setData(void* rec) override;
    void handleEvent(TEvent& event) override;

    TPalette pal;
    TColorGroup* groups;
    TColorDisplay* display;
    TColorGroupList* groupList;
    TColorItemList* itemList;
    TColorSelector* forSel;
    TColorSelector* bakSel;

    // The palette entry being edited.
    uchar currentIndex() const;

private:
    void showIndex(uchar index);
};

}  // namespace tui
