#include "tui/platform/KeyWait.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "tui/platform/EndSignals.h"

namespace tui {

void WaitForKey(int fd) {
    if (isatty(fd) == 0) return;
    termios saved{};
    if (tcgetattr(fd, &saved) != 0) return;
    // Caught from here on, so that a signal that ends the program gives the terminal its modes
    // back instead of leaving it without echo.
    const EndSignals signals(fd);
    termios raw = saved;
    // Ctrl+C and the like are keys here, as on the PC: a signal would end the program with
    // another exit code and leave the terminal without echo.
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(fd, TCSANOW, &raw);
    // One read takes the whole of a key that the terminal sends as several bytes (an arrow,
    // a function key), so none of it is left for the shell.
    char key[32];
    // Polled, so that a signal that comes just before the read still ends the wait.
    while (EndSignals::Caught() == 0) {
        pollfd p{fd, POLLIN, 0};
        const int ready = poll(&p, 1, 100);
        if (ready == 0 || (ready < 0 && errno == EINTR)) continue;
        if (ready < 0) break;
        // A key, or the end of the input (a terminal that hung up): either ends the wait.
        if (read(fd, key, sizeof key) < 0 && errno == EINTR) continue;
        break;
    }
    tcsetattr(fd, TCSANOW, &saved);
}

}  // namespace tui
