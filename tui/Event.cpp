/*
 * Builds key and command events and delivers a message by calling the receiver's handler directly.
 */
#include "tui/Event.h"

#include "tui/View.h"

namespace tui {

TEvent TEvent::key(ushort keyCode, char32_t ch, ushort controlKeyState) {
    TEvent e;
    e.what = evKeyDown;
    e.keyDown.keyCode = keyCode;
    e.keyDown.controlKeyState = controlKeyState;
    const char32_t low = keyCode & 0xFF;
    // kbSpace (0x3920) without ch yields a space; kbEnter (0x1C0D) yields 0 because 0x0D is not
    // printable.
    e.keyDown.ch = ch != 0 ? ch : (low >= 0x20 && low < 0x7F ? low : 0);
    return e;
}

TEvent TEvent::command(ushort command, void* info) {
    TEvent e;
    e.what = evCommand;
    e.message.command = command;
    e.message.infoPtr = info;
    return e;
}

void* message(TView* receiver, ushort what, ushort command, void* infoPtr) {
    if (receiver == nullptr) return nullptr;
    TEvent event;
    event.what = what;
    event.message.command = command;
    event.message.infoPtr = infoPtr;
    receiver->handleEvent(event);
    // A cleared event counts as handled; infoPtr is read only now because the handler may have
    // replaced it.
    if (event.what == evNothing) return event.message.infoPtr;
    return nullptr;
}

}  // namespace tui
