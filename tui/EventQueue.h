// Direct access to the terminal's input, below the event loop: for code that must drain the mouse
// or read a key without running the idle routine.
#pragma once

#include "tui/Event.h"

namespace tui {

class TEventQueue {
public:
    // True when the terminal reports the mouse.
    static bool mousePresent();
    // The buttons held down at the last mouse report.
    static uchar mouseButtons();
    // The next mouse event waiting, without waiting and without idle processing (evNothing
    // when none waits). Keyboard input read meanwhile is kept for the event loop.
    static void getMouseEvent(TEvent& event);
    // The next key waiting, likewise; mouse input read meanwhile is kept for the event loop.
    static void getKeyEvent(TEvent& event);
    // Waits until input is waiting or the milliseconds have passed.
    static void waitForInput(int milliseconds);

    // A descriptor (a serial line the program serves) whose input also ends the event loop's
    // wait for input; -1 for none.
    static void setWakeDescriptor(int fd);
    static int wakeDescriptor();
    // True when the wake descriptor has input waiting (does not wait).
    static bool wakePending();
};

}  // namespace tui
