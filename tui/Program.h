// The program: menu bar, desktop and status line on the whole screen, the event loop with the
// event queue, the idle routine, the screen modes and the application palettes.
#pragma once

#include <deque>

#include "tui/Group.h"

namespace tui {

class TStatusLine;
class TStatusDef;
class TMenuBar;
class TDeskTop;
class TDialog;

using StatusLineFactory = TStatusLine* (*)(TRect);
using MenuBarFactory = TMenuBar* (*)(TRect);
using DeskTopFactory = TDeskTop* (*)(TRect);

class TProgram : public TGroup {
public:
    // The factories build the three parts from the screen's extent.
    TProgram(StatusLineFactory cStatusLine, MenuBarFactory cMenuBar, DeskTopFactory cDeskTop);
    ~TProgram() override;

    virtual bool canMoveFocus();
    // Runs the dialog modally on the desktop (after the validity check); with data, loads it
    // before and stores it back unless the dialog ends with Cancel. The dialog is destroyed.
    virtual ushort executeDialog(TDialog* pD, void* data = nullptr);
    // The next event: a put event first, then the keyboard and the mouse; while there is none,
    // idle() runs and the program waits up to one tick (55 ms) for input. Once the terminal's
    // input has ended for good, the events end whatever runs, innermost first, and then the
    // program (run() returns).
    void getEvent(TEvent& event) override;
    TPalette& getPalette() const override;
    void handleEvent(TEvent& event) override;
    // Work done whenever the event queue is empty: the status line follows the help context and
    // a changed command set is broadcast.
    virtual void idle();
    virtual void initScreen();
    virtual void outOfMemory();
    // Puts an event into the event queue (events are taken in the order they were put).
    void putEvent(TEvent& event) override;
    virtual void run();
    // Changes the screen mode: re-initialises the screen, the shadow size and the application
    // palette number, and redraws everything.
    virtual void setScreenMode(ushort mode);
    // Returns p when it may run; otherwise (not valid) destroys it and returns nullptr.
    TView* validView(TView* p);
    // Follows a change of the terminal's size.
    void screenSizeChanged();

    // A modal view that leaves the quit command unhandled ends with it, and the command goes on
    // to the one that ran it: quitting ends every window on the way out, as the end of input does.
    void eventError(TEvent& event) override;

    // The default status line's items: "~Alt-X~ Exit", F10 for the menu, Alt+F3, F5 and Ctrl+F5
    // for the current window.
    static TStatusDef& defaultStatusDefs();
    static TStatusLine* initStatusLine(TRect r);
    static TMenuBar* initMenuBar(TRect r);
    static TDeskTop* initDeskTop(TRect r);

    static TProgram* application;
    static TStatusLine* statusLine;
    static TMenuBar* menuBar;
    static TDeskTop* deskTop;
    static int appPalette;

    // Milliseconds the event loop waits for input after each idle pass.
    static int eventTimeoutMs;

protected:
    static std::deque<TEvent> pending;

private:
    void updateCursor();
    void endWithoutInput(TEvent& event);
};

}  // namespace tui
