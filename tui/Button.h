// A push button with a shadow; the hot letter is marked with "~". Pressing it posts its command
// (or broadcasts it, with bfBroadcast) with the button as info.
#pragma once

#include <string>

#include "tui/View.h"

namespace tui {

constexpr uchar bfNormal = 0x00;
constexpr uchar bfDefault = 0x01;
constexpr uchar bfLeftJust = 0x02;
constexpr uchar bfBroadcast = 0x04;
constexpr uchar bfGrabFocus = 0x08;

class TButton : public TView {
public:
    TButton(const TRect& bounds, std::string_view aTitle, ushort aCommand, ushort aFlags);

    void draw() override;
    void drawState(bool down);
    TPalette& getPalette() const override;
    void handleEvent(TEvent& event) override;
    void makeDefault(bool enable);
    virtual void press();
    void setState(ushort aState, bool enable) override;

    std::string title;
    ushort command;
    uchar flags;
    bool amDefault;
};

}  // namespace tui
