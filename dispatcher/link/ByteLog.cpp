/*
 * Collects bytes and their hexadecimal text side by side, so that both describe the same kept
 * bytes until Reset empties them together.
 */
#include "dispatcher/link/ByteLog.h"

namespace kordo {

namespace {
constexpr char kDigits[] = "0123456789ABCDEF";
}

TByteLog::TByteLog(std::uint16_t capacity) : capacity_(capacity), bytes_(capacity) {
    text_.reserve(static_cast<std::size_t>(capacity) * 3);
}

void TByteLog::Append(std::uint8_t byte) {
    ++total_;
    if (count_ >= capacity_) return;
    bytes_[count_++] = byte;
    text_ += ' ';
    // 0x5A gives the indexes 5 and 10, so " 5A" is added.
    text_ += kDigits[byte >> 4];
    text_ += kDigits[byte & 0x0F];
}

void TByteLog::Reset() {
    count_ = 0;
    total_ = 0;
    text_.clear();
}

}  // namespace kordo
