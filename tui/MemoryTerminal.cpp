#include "tui/MemoryTerminal.h"

#include "tui/Keys.h"
#include "tui/Text.h"

namespace tui {

void TMemoryTerminal::flush(const std::vector<TScreenCell>& cells, int, int, TPoint cursor,
                            bool cursorVisible) {
    cells_ = cells;
    cursor_ = cursor;
    cursorVisible_ = cursorVisible;
    ++flushes_;
}

bool TMemoryTerminal::poll(TEvent& event) {
    if (input_.empty()) return false;
    event = input_.front();
    input_.pop_front();
    if (event.what & evMouse) {
        // The button state changes when an event is taken, not when it is queued, so mouseButtons
        // agrees with what the program has seen so far.
        if (event.what == evMouseDown) buttons_ = event.mouse.buttons;
        if (event.what == evMouseUp) buttons_ = 0;
    }
    return true;
}

void TMemoryTerminal::wait(int) {
    ++waits_;
    if (input_.empty() && onIdleWait) onIdleWait();
}

void TMemoryTerminal::pushKey(ushort keyCode, char32_t ch, ushort controlKeyState) {
    push(TEvent::key(keyCode, ch, controlKeyState));
}

void TMemoryTerminal::pushText(const std::string& text) {
    for (char32_t c : utf8Decode(text)) {
        const ushort code = c < 0x80 ? keyCodeOf(static_cast<char>(c)) : 0;
        pushKey(code, c);
    }
}

void TMemoryTerminal::pushMouse(ushort what, int x, int y, uchar buttons, uchar flags) {
    TEvent e;
    e.what = what;
    e.mouse.where = {x, y};
    e.mouse.buttons = buttons;
    e.mouse.eventFlags = flags;
    e.mouse.controlKeyState = 0;
    push(e);
}

std::string TMemoryTerminal::row(int y) const {
    std::u32string s;
    for (int x = 0; x < width_; ++x) {
        const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                              static_cast<std::size_t>(x);
        // Cells beyond the last flush are left out, so a row below the screen, or a call before
        // the first flush, gives an empty text.
        if (i < cells_.size()) s.push_back(cells_[i].ch);
    }
    return utf8Encode(s);
}

}  // namespace tui
