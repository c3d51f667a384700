/*
 * Reads terminal input directly, without the event loop. Both getters share take(), which polls
 * until an event of the wanted class comes and hands the others to the application's putEvent().
 * The wake descriptor is one value for the whole process: it is stored here and tested by
 * wakePending().
 */
#include "tui/EventQueue.h"

#include <poll.h>

#include "tui/Program.h"
#include "tui/Screen.h"

namespace tui {

namespace {

int wakeFd = -1;

// Takes the next terminal event of the classes in mask; others go to the event loop's queue.
void take(TEvent& event, ushort mask) {
    event.what = evNothing;
    if (!TScreen::isRunning()) return;
    TTerminal* t = TScreen::terminal();
    TEvent e;
    while (t->poll(e)) {
        if (e.what & mask) {
            event = e;
            return;
        }
        if (TProgram::application != nullptr) TProgram::application->putEvent(e);
    }
}

}  // namespace

bool TEventQueue::mousePresent() {
    return TScreen::hasMouse();
}

uchar TEventQueue::mouseButtons() {
    return TScreen::isRunning() ? TScreen::terminal()->mouseButtons() : 0;
}

void TEventQueue::getMouseEvent(TEvent& event) {
    take(event, evMouse);
}

void TEventQueue::getKeyEvent(TEvent& event) {
    take(event, evKeyDown);
}

void TEventQueue::waitForInput(int milliseconds) {
    if (TScreen::isRunning()) TScreen::terminal()->wait(milliseconds);
}

void TEventQueue::setWakeDescriptor(int fd) {
    wakeFd = fd;
}

int TEventQueue::wakeDescriptor() {
    return wakeFd;
}

bool TEventQueue::wakePending() {
    if (wakeFd < 0) return false;
    pollfd p{wakeFd, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0) return false;
    // A line that hung up or failed would show as ready at each test, so it does not count as
    // input, even with data left to read.
    return (p.revents & POLLIN) != 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) == 0;
}

}  // namespace tui
