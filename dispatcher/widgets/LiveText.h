// A static text whose text can be replaced.
#pragma once

#include <string_view>

#include "tui/StaticText.h"

namespace kordo {

class TLiveText : public tui::TStaticText {
public:
    explicit TLiveText(const tui::TRect& bounds, std::string_view text = {});
    // Replaces the text with a copy and redraws.
    void setText(std::string_view text);
};

}  // namespace kordo
