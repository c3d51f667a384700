#include "tui/Menu.h"

#include "tui/View.h"

namespace tui {

TMenuItem::TMenuItem(std::string_view aName, ushort aCommand, ushort aKeyCode, ushort aHelpCtx,
                     std::string_view p, TMenuItem* aNext)
    : next(aNext),
      name(aName),
      command(aCommand),
      disabled(!TView::commandEnabled(aCommand)),
      keyCode(aKeyCode),
      helpCtx(aHelpCtx),
      param(p) {}

TMenuItem::TMenuItem(std::string_view aName, ushort aKeyCode, TMenu* aSubMenu, ushort aHelpCtx,
                     TMenuItem* aNext)
    : next(aNext),
      name(aName),
      command(0),
      disabled(false),
      keyCode(aKeyCode),
      helpCtx(aHelpCtx),
      subMenu(aSubMenu) {}

// Items that follow through next are not deleted here; the TMenu destructor walks that chain.
TMenuItem::~TMenuItem() {
    delete subMenu;
}

void TMenuItem::append(TMenuItem* aNext) {
    next = aNext;
}

TMenuItem& newLine() {
    return *new TMenuItem("", 0, 0, hcNoContext, "", nullptr);
}

TSubMenu::TSubMenu(std::string_view nm, ushort key, ushort aHelpCtx)
    : TMenuItem(nm, 0, key, aHelpCtx) {}

TSubMenu& operator+(TSubMenu& s, TMenuItem& i) {
    // Finds the last title first, so in A + x + B + y the item x goes into A and y into B. The
    // first item creates the submenu, later ones join its end.
    TMenuItem* sub = &s;
    while (sub->next != nullptr) sub = sub->next;
    if (sub->subMenu == nullptr) {
        sub->subMenu = new TMenu(i);
    } else {
        TMenuItem* cur = sub->subMenu->items;
        while (cur->next != nullptr) cur = cur->next;
        cur->next = &i;
    }
    return s;
}

TSubMenu& operator+(TSubMenu& s1, TSubMenu& s2) {
    TMenuItem* cur = &s1;
    while (cur->next != nullptr) cur = cur->next;
    cur->next = &s2;
    return s1;
}

TMenu::TMenu(TMenuItem& itemList) : items(&itemList), deflt(&itemList) {}

TMenu::TMenu(TMenuItem& itemList, TMenuItem& theDefault) : items(&itemList), deflt(&theDefault) {}

TMenu::~TMenu() {
    while (items != nullptr) {
        TMenuItem* temp = items;
        // The step comes before the delete because next is stored in the item being destroyed.
        items = items->next;
        delete temp;
    }
}

}  // namespace tui
