// A modal window in grey: Esc gives Cancel, Enter presses the default button, and OK, Cancel,
// Yes and No end the modal run.
#pragma once

#include "tui/Window.h"

namespace tui {

class TDialog : public TWindow {
public:
    TDialog(const TRect& bounds, std::string_view aTitle);

    TPalette& getPalette() const override;
    void handleEvent(TEvent& event) override;
    // Cancel is always valid; everything else asks the subviews.
    bool valid(ushort command) override;
};

}  // namespace tui
