// The parts of the colour dialog: the selectors of foreground and background colour, the sample
// text, and the lists of groups and items.
#pragma once

#include <string>

#include "tui/ListViewer.h"

namespace tui {

class TColorGroup;
class TColorItem;

class TColorSelector : public TView {
public:
    enum ColorSel { csBackground = 0, csForeground = 1 };
    TColorSelector(const TRect& bounds, ColorSel aSelType);

    void draw() override;
    void handleEvent(TEvent& event) override;

    uchar color = 0;
    ColorSel selType;

private:
    void colorChanged();
};

// Shows its text in the colour being edited and changes that colour as the selectors report.
class TColorDisplay : public TView {
public:
    TColorDisplay(const TRect& bounds, std::string_view aText);

    void draw() override;
    void handleEvent(TEvent& event) override;
    // The palette entry to show and edit (nullptr: none).
    void setColor(uchar* aColor);

    uchar* color = nullptr;
    std::string text;
};

class TColorGroupList : public TListViewer {
public:
    TColorGroupList(const TRect& bounds, TScrollBar* aScrollBar, TColorGroup* aGroups);

    void focusItem(int item) override;
    std::string getText(int item, int maxLen) override;
    TColorGroup* groupAt(int item) const;

    TColorGroup* groups;
};

class TColorItemList : public TListViewer {
public:
    TColorItemList(const TRect& bounds, TScrollBar* aScrollBar, TColorItem* aItems);

    void focusItem(int item) override;
    std::string getText(int item, int maxLen) override;
    void handleEvent(TEvent& event) override;
    TColorItem* itemAt(int item) const;

    TColorItem* items;
};

}  // namespace tui
