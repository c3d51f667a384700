/*
 * Converts between UTF-8 and single characters, and builds the toolkit's measuring, cutting and
 * hot key lookup on that. The other functions that take UTF-8 decode it first, so their lengths
 * and positions are characters, not bytes. Malformed input never fails: each rejected byte becomes
 * one U+FFFD and therefore takes one column.
 */
#include "tui/Text.h"

#include <algorithm>

namespace tui {

std::u32string utf8Decode(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b0 = static_cast<unsigned char>(text[i]);
        int len = 0;
        char32_t c = 0;
        if (b0 < 0x80) {
            len = 1;
            c = b0;
        } else if ((b0 & 0xE0) == 0xC0) {
            len = 2;
            c = b0 & 0x1F;
        } else if ((b0 & 0xF0) == 0xE0) {
            len = 3;
            c = b0 & 0x0F;
        } else if ((b0 & 0xF8) == 0xF0) {
            len = 4;
            c = b0 & 0x07;
        }
        // len stays 0 for a byte that cannot start a sequence. The length test comes before the
        // continuation bytes are read, so a sequence cut off by the end of the text is rejected
        // without reading past it.
        bool ok = len > 0 && i + static_cast<std::size_t>(len) <= text.size();
        for (int k = 1; ok && k < len; ++k) {
            const auto b = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((b & 0xC0) != 0x80)
                ok = false;
            else
                c = (c << 6) | (b & 0x3F);
        }
        // Overlong forms, surrogates and values beyond Unicode are not characters.
        static constexpr char32_t minOf[] = {0, 0, 0x80, 0x800, 0x10000};
        // minOf is indexed by len; C0 80 decodes to 0, below 0x80, and is rejected.
        if (ok && len > 1 && (c < minOf[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)))
            ok = false;
        if (ok) {
            out.push_back(c);
            i += static_cast<std::size_t>(len);
        } else {
            out.push_back(U'\uFFFD');
            // Skips one byte only, so a valid character right after a broken sequence survives: E2
            // 82 41 gives two U+FFFD and "A".
            ++i;
        }
    }
    return out;
}

// Does not check c, which must be a valid Unicode character. U+2502 takes the three-byte branch
// and gives E2 94 82.
std::string utf8Encode(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        s.push_back(static_cast<char>(0xC0 | (c >> 6)));
        s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        s.push_back(static_cast<char>(0xE0 | (c >> 12)));
        s.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        s.push_back(static_cast<char>(0xF0 | (c >> 18)));
        s.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        s.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    return s;
}

std::string utf8Encode(std::u32string_view text) {
    std::string s;
    s.reserve(text.size());
    for (char32_t c : text) s += utf8Encode(c);
    return s;
}

int strwidth(std::string_view text) {
    return static_cast<int>(utf8Decode(text).size());
}

int cstrlen(std::string_view text) {
    int n = 0;
    for (char32_t c : utf8Decode(text))
        if (c != U'~') ++n;
    return n;
}

std::string utf8Left(std::string_view text, int columns) {
    const std::u32string u = utf8Decode(text);
    if (columns <= 0) return {};
    return utf8Encode(std::u32string_view(u).substr(0, static_cast<std::size_t>(columns)));
}

std::string utf8Right(std::string_view text, int columns) {
    const std::u32string u = utf8Decode(text);
    if (columns <= 0) return {};
    // Limited to the text's length, as u.size() - keep would otherwise wrap below zero.
    const auto keep = std::min(u.size(), static_cast<std::size_t>(columns));
    return utf8Encode(std::u32string_view(u).substr(u.size() - keep));
}

char32_t toUpper(char32_t c) {
    if (c >= U'a' && c <= U'z') return c - 32;
    if (c >= U'а' && c <= U'я') return c - 32;
    // This block lies 80 above its capitals, unlike the 32 of the basic alphabet: U+0451 becomes
    // U+0401.
    if (c >= U'ѐ' && c <= U'џ') return c - 80;
    return c;
}

char32_t hotKey(std::string_view text) {
    const std::u32string u = utf8Decode(text);
    const auto p = u.find(U'~');
    // No mark, or a mark at the very end, means no hot key; "E~x~it" gives "X".
    if (p == std::u32string::npos || p + 1 >= u.size()) return 0;
    return toUpper(u[p + 1]);
}

}  // namespace tui
