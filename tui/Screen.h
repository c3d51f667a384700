// The in-memory screen: a grid of cells that views draw into, and the terminal that shows it.
#pragma once

#include <string>
#include <vector>

#include "tui/Point.h"
#include "tui/Terminal.h"
#include "tui/Types.h"

namespace tui {

class TScreen {
public:
    static ushort screenWidth;
    static ushort screenHeight;
    // The current video mode: smBW80, smCO80 or smMono, with smFont8x8 for more than 25 rows.
    static ushort screenMode;
    static std::vector<TScreenCell> screenBuffer;
    static TPoint cursorPos;
    static bool cursorVisible;

    // The terminal that start-up uses; the ncurses terminal unless another was set before.
    static void setTerminal(TTerminal* terminal);
    static TTerminal* terminal();
    // Starts the terminal and sizes the buffer to it.
    static bool resume();
    // Gives the terminal back.
    static void suspend();
    static bool isRunning() { return running_; }
    // Sizes the buffer (also without a terminal, for tests); the cells become blanks.
    static void resize(int width, int height);
    // Sets the video mode; modes other than smBW80, smCO80 and smMono select smCO80.
    static void setVideoMode(ushort mode);
    // Sends the buffer to the terminal when it changed since the last flush.
    static void flush();
    static void markChanged() { changed_ = true; }
    static bool hasMouse();

    static TScreenCell& cell(int x, int y);
    static bool inside(int x, int y) {
        return x >= 0 && y >= 0 && x < screenWidth && y < screenHeight;
    }
    // Row y from column x, width columns (to the end when negative), as UTF-8.
    static std::string rowText(int y, int x = 0, int width = -1);
    static uchar attrAt(int x, int y);
    static char32_t charAt(int x, int y);

private:
    static TTerminal* terminal_;
    static bool running_;
    static bool changed_;
};

}  // namespace tui
