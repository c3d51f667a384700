/*
 * Composes one line of screen cells in a fixed array. Each writer tests every column against the
 * array before storing, so text that starts left of it or runs past its end is cut, not wrapped.
 * The text writers decode UTF-8 and give each character one cell; the count they return includes
 * characters cut off on the left.
 */
#include "tui/DrawBuffer.h"

#include "tui/Text.h"

namespace tui {

TDrawBuffer::TDrawBuffer() {
    data_.fill(TScreenCell{U' ', 0x07});
}

void TDrawBuffer::moveChar(int indent, char32_t c, ushort attr, int count) {
    for (int i = indent; i < indent + count && i < maxViewWidth; ++i) {
        if (i < 0) continue;
        if (c != 0) data_[static_cast<std::size_t>(i)].ch = c;
        if (attr != 0) data_[static_cast<std::size_t>(i)].attr = static_cast<uchar>(attr);
    }
}

int TDrawBuffer::moveStr(int indent, std::string_view str, ushort attr) {
    return moveStr(indent, str, attr, maxViewWidth);
}

int TDrawBuffer::moveStr(int indent, std::string_view str, ushort attr, int width) {
    int n = 0;
    for (char32_t c : utf8Decode(str)) {
        if (n >= width) break;
        const int i = indent + n;
        if (i >= maxViewWidth) break;
        // Columns left of the buffer still advance n: "Hello" at indent -2 stores "llo" from
        // column 0 and returns 5.
        if (i >= 0) {
            data_[static_cast<std::size_t>(i)].ch = c;
            if (attr != 0) data_[static_cast<std::size_t>(i)].attr = static_cast<uchar>(attr);
        }
        ++n;
    }
    return n;
}

int TDrawBuffer::moveCStr(int indent, std::string_view str, ushort attrs) {
    bool high = false;
    int n = 0;
    for (char32_t c : utf8Decode(str)) {
        if (c == U'~') {
            high = !high;
            continue;
        }
        const int i = indent + n;
        if (i >= maxViewWidth) break;
        if (i >= 0) {
            // With attrs 0x0F07, "~O~K" stores O in 0x0F and K in 0x07 and returns 2, since the
            // marks take no column.
            const uchar a = static_cast<uchar>(high ? (attrs >> 8) : (attrs & 0xFF));
            data_[static_cast<std::size_t>(i)].ch = c;
            if (a != 0) data_[static_cast<std::size_t>(i)].attr = a;
        }
        ++n;
    }
    return n;
}

void TDrawBuffer::moveBuf(int indent, const TScreenCell* source, int count) {
    for (int k = 0; k < count; ++k) {
        const int i = indent + k;
        if (i >= 0 && i < maxViewWidth) data_[static_cast<std::size_t>(i)] = source[k];
    }
}

// Stores 0 as well, where moveChar takes an attribute of 0 as "keep".
void TDrawBuffer::putAttribute(int indent, ushort attr) {
    if (indent >= 0 && indent < maxViewWidth)
        data_[static_cast<std::size_t>(indent)].attr = static_cast<uchar>(attr);
}

void TDrawBuffer::putChar(int indent, char32_t c) {
    if (indent >= 0 && indent < maxViewWidth) data_[static_cast<std::size_t>(indent)].ch = c;
}

}  // namespace tui
