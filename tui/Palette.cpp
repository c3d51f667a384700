/*
 * Keeps palette bytes and serves them by index from 1, so entry n lies at data_[n - 1].
 */
#include "tui/Palette.h"

namespace tui {

TPalette::TPalette(const char* d, ushort len) : data_(d, d + len) {}

TPalette::TPalette(std::string_view bytes) : data_(bytes.begin(), bytes.end()) {}

uchar& TPalette::operator[](int index) {
    // The length goes out through the separate member length_, so writing to it leaves the entries
    // alone.
    if (index <= 0 || index > size()) {
        length_ = static_cast<uchar>(size());
        return length_;
    }
    return data_[static_cast<std::size_t>(index - 1)];
}

uchar TPalette::operator[](int index) const {
    if (index == 0) return static_cast<uchar>(size());
    if (index < 0 || index > size()) return 0;
    return data_[static_cast<std::size_t>(index - 1)];
}

}  // namespace tui
