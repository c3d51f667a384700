// The base of the menu bar and the drop-down menu boxes: runs a menu modally and gives back the
// command chosen (0 for none).
#pragma once

#include "tui/View.h"

namespace tui {

class TMenu;
class TMenuItem;
class TMenuBox;

class TMenuView : public TView {
public:
    TMenuView(const TRect& bounds, TMenu* aMenu = nullptr, TMenuView* aParent = nullptr);

    ushort execute() override;
    TMenuItem* findItem(char32_t ch);
    virtual TRect getItemRect(TMenuItem* item);
    ushort getHelpCtx() override;
    TPalette& getPalette() const override;
    void handleEvent(TEvent& event) override;
    // The item whose hot key is keyCode, in this menu and its submenus.
    TMenuItem* hotKey(ushort keyCode);
    // A drop-down box for a submenu (bounds in the owner's coordinates).
    virtual TMenuView* newSubView(const TRect& bounds, TMenu* aMenu, TMenuView* aParentMenu);
    // True while the menu runs (an item is highlighted or a box is open).
    bool isActive() const { return current != nullptr; }

    TMenuView* parentMenu;
    TMenu* menu;
    TMenuItem* current = nullptr;

protected:
    TMenuView* topMenu();
    bool updateMenu(TMenu* aMenu);
    void doSelect(TEvent& event);

private:
    void trackMouse(TEvent& e, bool& mouseActive);
    void nextItem();
    void prevItem();
    bool mouseInOwner(TEvent& e);
    bool mouseInMenus(TEvent& e);
    TMenuItem* findHotKey(TMenuItem* p, ushort keyCode);
};

}  // namespace tui
