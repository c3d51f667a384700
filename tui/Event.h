// Events: mouse, keyboard, command and broadcast messages, and message() that sends one.
#pragma once

#include "tui/Point.h"
#include "tui/Types.h"

namespace tui {

class TView;

struct MouseEventType {
    TPoint where;  // screen coordinates
    uchar eventFlags;
    ushort controlKeyState;
    uchar buttons;
};

struct KeyDownEvent {
    ushort keyCode;          // scan code in the high byte, character in the low byte
    ushort controlKeyState;  // kbShift, kbCtrlShift, kbAltShift
    char32_t ch;             // the character typed, also beyond ASCII; 0 for keys without one

    uchar charCode() const { return static_cast<uchar>(keyCode & 0xFF); }
    uchar scanCode() const { return static_cast<uchar>(keyCode >> 8); }
};

struct MessageEvent {
    ushort command;
    union {
        void* infoPtr;
        long infoLong;
        ushort infoWord;
        short infoInt;
        uchar infoByte;
        char infoChar;
    };
};

struct TEvent {
    ushort what = evNothing;
    union {
        MouseEventType mouse;
        KeyDownEvent keyDown;
        MessageEvent message;
    };

    TEvent() : message{} {}
    // A key-down event as the keyboard would deliver it.
    static TEvent key(ushort keyCode, char32_t ch = 0, ushort controlKeyState = 0);
    // A command event carrying info.
    static TEvent command(ushort command, void* info = nullptr);
};

// Sends a message event to receiver and returns the info pointer of the event after handling
// when a view handled (cleared) it, otherwise nullptr. The handler's infoPtr is the view that
// cleared the event.
void* message(TView* receiver, ushort what, ushort command, void* infoPtr);

}  // namespace tui
