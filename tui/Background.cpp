/*
 * Fills its area by building one row of the pattern and writing it to every line, and grows with
 * its owner's right and bottom edges.
 */
#include "tui/Background.h"

namespace tui {

TBackground::TBackground(const TRect& bounds, char32_t aPattern)
    : TView(bounds), pattern(aPattern) {
    growMode = gfGrowHiX | gfGrowHiY;
}

void TBackground::draw() {
    TDrawBuffer b;
    b.moveChar(0, pattern, getColor(1), size.x);
    writeLine(0, 0, size.x, size.y, b);
}

TPalette& TBackground::getPalette() const {
    static TPalette palette("\x01");
    return palette;
}

}  // namespace tui
