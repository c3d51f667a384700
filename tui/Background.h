// The desktop's background: the whole area filled with one pattern character.
#pragma once

#include "tui/View.h"

namespace tui {

class TBackground : public TView {
public:
    TBackground(const TRect& bounds, char32_t aPattern);
    void draw() override;
    TPalette& getPalette() const override;
    char32_t pattern;
};

}  // namespace tui
