/*
 * Keeps the one screen as static state: cells, cursor, mode and the terminal showing them. resume
 * starts the terminal and sizes the buffer, drawing code fills cells and marks the change, and
 * flush then sends the whole buffer once. suspend stops the terminal but leaves the buffer
 * readable.
 */
#include "tui/Screen.h"

#include <algorithm>

#include "tui/Text.h"

namespace tui {

ushort TScreen::screenWidth = 80;
ushort TScreen::screenHeight = 25;
ushort TScreen::screenMode = smCO80;
std::vector<TScreenCell> TScreen::screenBuffer(80 * 25);
TPoint TScreen::cursorPos;
bool TScreen::cursorVisible = false;
TTerminal* TScreen::terminal_ = nullptr;
bool TScreen::running_ = false;
// Starts out true so that the first flush sends the buffer.
bool TScreen::changed_ = true;

void TScreen::setTerminal(TTerminal* terminal) {
    terminal_ = terminal;
}

TTerminal* TScreen::terminal() {
    if (terminal_ == nullptr) terminal_ = &ncursesTerminal();
    return terminal_;
}

bool TScreen::resume() {
    TTerminal* t = terminal();
    // A repeated call does not restart the terminal, but it still resizes and so blanks the
    // buffer.
    if (!running_) {
        if (!t->start()) return false;
        running_ = true;
        screenMode = t->startupMode();
    }
    const TPoint s = t->size();
    resize(s.x, s.y);
    return true;
}

void TScreen::suspend() {
    if (running_ && terminal_ != nullptr) terminal_->stop();
    running_ = false;
}

void TScreen::resize(int width, int height) {
    // At least one cell remains, even for a reported size of 0 by 0.
    screenWidth = static_cast<ushort>(width < 1 ? 1 : width);
    screenHeight = static_cast<ushort>(height < 1 ? 1 : height);
    screenBuffer.assign(static_cast<std::size_t>(screenWidth) * screenHeight, TScreenCell{});
    changed_ = true;
}

void TScreen::setVideoMode(ushort mode) {
    const ushort m = mode & 0xFF;
    screenMode = (m == smBW80 || m == smCO80 || m == smMono) ? m : smCO80;
    changed_ = true;
}

void TScreen::flush() {
    if (!running_ || terminal_ == nullptr || !changed_) return;
    terminal_->flush(screenBuffer, screenWidth, screenHeight, cursorPos, cursorVisible);
    changed_ = false;
}

bool TScreen::hasMouse() {
    return running_ && terminal_ != nullptr && terminal_->hasMouse();
}

// Does not check the range; callers test inside() first. At width 80, column 5 of row 2 is index
// 165.
TScreenCell& TScreen::cell(int x, int y) {
    return screenBuffer[static_cast<std::size_t>(y) * screenWidth + static_cast<std::size_t>(x)];
}

std::string TScreen::rowText(int y, int x, int width) {
    std::u32string s;
    if (y < 0 || y >= screenHeight) return {};
    // The end is counted from the unclipped x: x = -2 with width 5 gives columns 0 to 2.
    const int end = width < 0 ? screenWidth : std::min<int>(screenWidth, x + width);
    for (int i = std::max(0, x); i < end; ++i) s.push_back(cell(i, y).ch);
    return utf8Encode(s);
}

uchar TScreen::attrAt(int x, int y) {
    return inside(x, y) ? cell(x, y).attr : 0;
}

char32_t TScreen::charAt(int x, int y) {
    return inside(x, y) ? cell(x, y).ch : 0;
}

}  // namespace tui
