/*
 * Fills the desktop with a background view and cycles through its windows on the next and previous
 * commands.
 */
#include "tui/DeskTop.h"

#include "tui/Background.h"

namespace tui {

char32_t TDeskTop::defaultBkgrnd = U'░';

TDeskTop::TDeskTop(const TRect& bounds) : TGroup(bounds) {
    growMode = gfGrowHiX | gfGrowHiY;
    background = initBackground(getExtent());
    // Inserted before any window, so that windows added later lie in front of it.
    if (background != nullptr) insert(background);
}

TBackground* TDeskTop::initBackground(TRect r) {
    return new TBackground(r, defaultBkgrnd);
}

void TDeskTop::handleEvent(TEvent& event) {
    // The subviews see the event first; only a command they leave uncleared switches windows.
    TGroup::handleEvent(event);
    if (event.what != evCommand) return;
    switch (event.message.command) {
        case cmNext:
            selectNext(false);
            clearEvent(event);
            break;
        case cmPrev:
            selectNext(true);
            clearEvent(event);
            break;
        default: break;
    }
}

}  // namespace tui
