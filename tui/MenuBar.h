// The menu bar on the top line: submenu titles side by side; each drops down a menu box.
#pragma once

#include "tui/MenuView.h"

namespace tui {

class TSubMenu;

class TMenuBar : public TMenuView {
public:
    TMenuBar(const TRect& bounds, TMenu* aMenu);
    TMenuBar(const TRect& bounds, TSubMenu& aMenu);
    // Destroys the menu.
    ~TMenuBar() override;

    void draw() override;
    TRect getItemRect(TMenuItem* item) override;
};

}  // namespace tui
