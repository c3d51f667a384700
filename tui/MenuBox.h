// A framed drop-down menu; items one under another, their key texts right-aligned.
#pragma once

#include "tui/MenuView.h"

namespace tui {

class TMenuBox : public TMenuView {
public:
    TMenuBox(const TRect& bounds, TMenu* aMenu, TMenuView* aParentMenu);

    void draw() override;
    TRect getItemRect(TMenuItem* item) override;
    // The bounds a box for the menu takes at bounds.a, kept within limits.
    static TRect getRect(const TRect& bounds, TMenu* aMenu, const TRect& limits);
};

}  // namespace tui
