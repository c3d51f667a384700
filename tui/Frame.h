// The frame of a window: border lines, title, close and zoom icons; it also fills the window's
// interior. Double lines while its window is active, single lines otherwise.
#pragma once

#include "tui/View.h"

namespace tui {

class TFrame : public TView {
public:
    explicit TFrame(const TRect& bounds);

    void draw() override;
    TPalette& getPalette() const override;
    void handleEvent(TEvent& event) override;
    void setState(ushort aState, bool enable) override;
};

}  // namespace tui
