// The desktop between menu bar and status line: the background and the windows.
#pragma once

#include "tui/Group.h"

namespace tui {

class TBackground;

class TDeskTop : public TGroup {
public:
    explicit TDeskTop(const TRect& bounds);

    void handleEvent(TEvent& event) override;
    static TBackground* initBackground(TRect r);

    TBackground* background;
    static char32_t defaultBkgrnd;
};

}  // namespace tui
