/*
 * Wraps a text to the view's width anew on each draw. draw() fetches it through getText(), so a
 * subclass can supply other text, and decodes it first so that positions count characters instead
 * of bytes.
 */
#include "tui/StaticText.h"

#include "tui/Text.h"

namespace tui {

TStaticText::TStaticText(const TRect& bounds, std::string_view aText) : TView(bounds), text(aText) {
    growMode |= gfGrowHiX;
}

TPalette& TStaticText::getPalette() const {
    static TPalette palette("\x06");
    return palette;
}

void TStaticText::getText(std::string& s) {
    s = text;
}

void TStaticText::draw() {
    const ushort color = getColor(1);
    std::string utf8;
    getText(utf8);
    const std::u32string s = utf8Decode(utf8);
    const std::size_t l = s.size();
    const std::size_t width = static_cast<std::size_t>(size.x > 0 ? size.x : 0);
    std::size_t p = 0;
    bool center = false;
    TDrawBuffer b;
    for (int y = 0; y < size.y; ++y) {
        b.moveChar(0, U' ', color, size.x);
        if (p < l) {
            if (s[p] == 3) {
                // Stays set over wrapped rows until a line feed ends the paragraph.
                center = true;
                ++p;
            }
            const std::size_t i = p;
            std::size_t j;
            // Whole words while they fit; a word longer than the line is cut.
            do {
                j = p;
                while (p < l && s[p] == U' ') ++p;
                while (p < l && s[p] != U' ' && s[p] != U'\n') ++p;
            } while (p < l && p < i + width && s[p] != U'\n');
            // The last word went too far: go back to its start j, or cut it if it began the row.
            // "hello big world" at width 8 gives "hello", "big", "world".
            if (p > i + width) p = j > i ? j : i + width;
            const std::size_t n = p - i;
            // n is at most width here, so the unsigned difference cannot wrap.
            const int indent = center ? static_cast<int>((width - n) / 2) : 0;
            b.moveStr(indent, utf8Encode(std::u32string_view(s).substr(i, n)), color);
            while (p < l && s[p] == U' ') ++p;
            if (p < l && s[p] == U'\n') {
                center = false;
                ++p;
            }
        }
        writeLine(0, y, size.x, 1, b);
    }
}

}  // namespace tui
