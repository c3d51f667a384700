// The application: the program with the terminal taken over for its lifetime.
#pragma once

#include "tui/Program.h"

namespace tui {

class TApplication : public TProgram {
public:
    TApplication(StatusLineFactory cStatusLine = &TProgram::initStatusLine,
                 MenuBarFactory cMenuBar = &TProgram::initMenuBar,
                 DeskTopFactory cDeskTop = &TProgram::initDeskTop);
    ~TApplication() override;

    virtual void suspend();
    virtual void resume();
};

}  // namespace tui
