// The signals that ask a program to end (SIGTERM, SIGHUP, SIGINT, SIGQUIT), caught while the
// program has the terminal in modes of its own, so that the terminal gets its modes back before
// it ends.
//
// The first signal is only noted: the program sees it through Caught() (a wait for input is
// interrupted by it) and ends in its own time, putting the terminal back on its way out. A
// second one while the first is still pending ends the program at once: the farewell bytes are
// written, the terminal's modes from the start are put back, and the signal ends the program
// as it would have without a handler.
#pragma once

#include <string_view>

namespace tui {

class EndSignals {
public:
    // Takes the current modes of the terminal on fd as the ones to put back and catches the
    // four signals, except those the program was started with ignored (nohup), until the
    // object is destroyed. One object at a time.
    explicit EndSignals(int fd);
    ~EndSignals();
    EndSignals(const EndSignals&) = delete;
    EndSignals& operator=(const EndSignals&) = delete;

    // The first of the signals caught since the object was made; 0 while there was none.
    static int Caught();
    // Bytes that put the display back (leave the alternate screen, show the cursor), written
    // before the modes when a second signal ends the program at once. At most 255 are kept.
    static void SetFarewell(std::string_view bytes);
};

}  // namespace tui
