// One line of cells that a view composes before writing it to the screen.
#pragma once

#include <array>
#include <string_view>

#include "tui/Types.h"

namespace tui {

constexpr int maxViewWidth = 512;

class TDrawBuffer {
public:
    TDrawBuffer();

    // Fills count cells from indent with c and attr; c == 0 keeps the characters, attr == 0
    // keeps the attributes.
    void moveChar(int indent, char32_t c, ushort attr, int count);
    // Writes the UTF-8 text from indent; attr == 0 keeps the attributes. Returns the columns
    // written.
    int moveStr(int indent, std::string_view str, ushort attr);
    // As moveStr, at most width columns.
    int moveStr(int indent, std::string_view str, ushort attr, int width);
    // Writes a text with "~" marks: the low byte of attrs for normal parts, the high byte for the
    // marked parts. Returns the columns written.
    int moveCStr(int indent, std::string_view str, ushort attrs);
    // Copies count cells.
    void moveBuf(int indent, const TScreenCell* source, int count);
    void putAttribute(int indent, ushort attr);
    void putChar(int indent, char32_t c);

    const TScreenCell* cells() const { return data_.data(); }
    TScreenCell& operator[](int i) { return data_[static_cast<std::size_t>(i)]; }
    const TScreenCell& operator[](int i) const { return data_[static_cast<std::size_t>(i)]; }

private:
    std::array<TScreenCell, maxViewWidth> data_;
};

}  // namespace tui
