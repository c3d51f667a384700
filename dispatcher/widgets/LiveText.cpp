/*
 * Lets a static text change after construction by overwriting the inherited text and redrawing at
 * once.
 */
#include "dispatcher/widgets/LiveText.h"

#include <string>

namespace kordo {

TLiveText::TLiveText(const tui::TRect& bounds, std::string_view aText)
    : tui::TStaticText(bounds, aText) {}

void TLiveText::setText(std::string_view aText) {
    text = std::string(aText);
    drawView();
}

}  // namespace kordo
