// A static text that names another view: clicking it or pressing its hot letter selects the view.
#pragma once

#include "tui/StaticText.h"

namespace tui {

class TLabel : public TStaticText {
public:
    TLabel(const TRect& bounds, std::string_view aText, TView* aLink);

    void draw() override;
    TPalette& getPalette() const override;
    void handleEvent(TEvent& event) override;

    TView* link;
    bool light = false;
};

}  // namespace tui
