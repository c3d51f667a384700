// A terminal without a display: it keeps the last screen it was shown and hands out the events a
// test queued. For view tests and scripted runs of the application.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "tui/Terminal.h"

namespace tui {

class TMemoryTerminal : public TTerminal {
public:
    explicit TMemoryTerminal(int width = 80, int height = 25) : width_(width), height_(height) {}

    bool start() override { return true; }
    void stop() override {}
    TPoint size() const override { return {width_, height_}; }
    void flush(const std::vector<TScreenCell>& cells, int width, int height, TPoint cursor,
               bool cursorVisible) override;
    bool poll(TEvent& event) override;
    void wait(int milliseconds) override;
    bool hasMouse() const override { return mouse_; }
    bool resized() override {
        const bool r = resized_;
        resized_ = false;
        return r;
    }
    // Changes the size; the program sees it at its next idle pass.
    void resize(int width, int height) {
        width_ = width;
        height_ = height;
        resized_ = true;
    }
    uchar mouseButtons() const override { return buttons_; }
    // Ends the input once the queued events have been taken, as a terminal that hangs up.
    void endInput() { ended_ = true; }
    bool inputEnded() const override { return ended_ && input_.empty(); }

    // Queues an input event (key, mouse).
    void push(const TEvent& event) { input_.push_back(event); }
    void pushKey(ushort keyCode, char32_t ch = 0, ushort controlKeyState = 0);
    // Queues the characters of a UTF-8 text as key presses.
    void pushText(const std::string& text);
    void pushMouse(ushort what, int x, int y, uchar buttons = mbLeftButton, uchar flags = 0);
    // Called by wait() when the input queue is empty (a test can stop the program from here);
    // without it, wait() returns at once.
    std::function<void()> onIdleWait;

    void setMouse(bool present) { mouse_ = present; }
    int flushes() const { return flushes_; }
    int waits() const { return waits_; }
    // The last screen flushed, row y as UTF-8.
    std::string row(int y) const;
    const std::vector<TScreenCell>& cells() const { return cells_; }
    TPoint cursor() const { return cursor_; }
    bool cursorVisible() const { return cursorVisible_; }

private:
    int width_;
    int height_;
    bool mouse_ = false;
    bool resized_ = false;
    bool ended_ = false;
    uchar buttons_ = 0;
    std::deque<TEvent> input_;
    std::vector<TScreenCell> cells_;
    TPoint cursor_;
    bool cursorVisible_ = false;
    int flushes_ = 0;
    int waits_ = 0;
};

}  // namespace tui
