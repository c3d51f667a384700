// A palette: a list of colour indices (or, for the application, attribute bytes). Entries are
// numbered from 1; entry 0 is the length, as the classic palettes store it.
#pragma once

#include <string_view>
#include <vector>

#include "tui/Types.h"

namespace tui {

class TPalette {
public:
    TPalette() = default;
    // len bytes of d.
    TPalette(const char* d, ushort len);
    // All bytes of a string literal such as "\x01\x02".
    explicit TPalette(std::string_view bytes);

    // Entry index (1 .. size()); index 0 gives the length.
    uchar& operator[](int index);
    uchar operator[](int index) const;
    int size() const { return static_cast<int>(data_.size()); }
    const uchar* data() const { return data_.data(); }
    bool operator==(const TPalette&) const = default;

private:
    std::vector<uchar> data_;
    mutable uchar length_ = 0;
};

}  // namespace tui
