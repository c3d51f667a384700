// A text that cannot be selected. Lines break at line feeds and at word ends; a line that starts
// with character 3 is centred.
#pragma once

#include <string>

#include "tui/View.h"

namespace tui {

class TStaticText : public TView {
public:
    TStaticText(const TRect& bounds, std::string_view aText);

    void draw() override;
    TPalette& getPalette() const override;
    virtual void getText(std::string& s);

    std::string text;
};

}  // namespace tui
