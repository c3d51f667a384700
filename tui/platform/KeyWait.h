// A wait for one key on the program's terminal outside the toolkit's screen (kordo's usage
// text): the terminal is put into raw mode for the wait and given its modes back after it.
#pragma once

namespace tui {

// Waits until a key arrives on the terminal at fd, its input ends, or a signal that asks the
// program to end comes (EndSignals); the key is read whole and dropped. Returns at once when fd
// is no terminal. Ctrl+C and the like are keys here, not signals.
void WaitForKey(int fd);

}  // namespace tui
