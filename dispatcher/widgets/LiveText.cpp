#include "dispatcher/widgets/LiveText.h"

#include <string>

namespace kordo {

TLiveText::TLiveText(const tui::TRect& bounds, std::string_view text)
    : tui::TStaticText(bounds, text) {}

void TLiveText::setText(std::string_view text) {
    this->text = std::string(text);
    drawView();
}

}  // namespace kordo
