/*
 * Passes suspend and resume on to TScreen; resume then calls screenSizeChanged, so a terminal
 * resized in the meantime is taken into account.
 */
#include "tui/Application.h"

#include "tui/Screen.h"

namespace tui {

TApplication::TApplication(StatusLineFactory cStatusLine, MenuBarFactory cMenuBar,
                           DeskTopFactory cDeskTop)
    : TProgram(cStatusLine, cMenuBar, cDeskTop) {}

TApplication::~TApplication() = default;

void TApplication::suspend() {
    TScreen::suspend();
}

void TApplication::resume() {
    TScreen::resume();
    screenSizeChanged();
}

}  // namespace tui
