// The platform layer under the toolkit: shows the in-memory screen and delivers keyboard and mouse
// events. The ncurses terminal is the real one; the memory terminal serves tests.
#pragma once

#include <string>
#include <vector>

#include "tui/Event.h"
#include "tui/Point.h"
#include "tui/Types.h"

namespace tui {

class TTerminal {
public:
    virtual ~TTerminal() = default;

    // Takes over the display and the input; false when that is not possible, with why in
    // startFailure().
    virtual bool start() = 0;
    // Why the last start failed, in a few words for standard error ("is TERM set to a known
    // terminal?"); empty when it did not fail or gave no reason.
    virtual std::string startFailure() const { return {}; }
    // Gives the display and input back.
    virtual void stop() = 0;
    // Columns and rows of the display.
    virtual TPoint size() const = 0;
    // Shows the cells (width × height, row by row) and the cursor.
    virtual void flush(const std::vector<TScreenCell>& cells, int width, int height, TPoint cursor,
                       bool cursorVisible) = 0;
    // Takes one keyboard or mouse event when one is waiting; false otherwise. A change of the
    // display's size is reported by size() and a call to resized().
    virtual bool poll(TEvent& event) = 0;
    // Waits until input is waiting or the milliseconds have passed.
    virtual void wait(int milliseconds) = 0;
    // True when the display's size changed since the last call.
    virtual bool resized() { return false; }
    // True once no input can come any more: the input has ended (a terminal that hung up, a
    // closed or empty standard input) or the program was asked to end by a signal.
    virtual bool inputEnded() const { return false; }
    // True when the terminal reports the mouse.
    virtual bool hasMouse() const { return false; }
    // The buttons held down at the last mouse report.
    virtual uchar mouseButtons() const { return 0; }
    // The video mode the display starts in: smCO80 with colours, smMono without.
    virtual ushort startupMode() const { return smCO80; }
};

// The ncursesw terminal on the process's controlling terminal (standard input and output).
TTerminal& ncursesTerminal();

}  // namespace tui
