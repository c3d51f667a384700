// TByteLog: the bytes of one direction of an exchange, with their hexadecimal text. Bytes beyond
// the capacity are counted but not kept.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kordo {

class TByteLog {
public:
    explicit TByteLog(std::uint16_t capacity);

    // Keeps the byte while fewer than capacity are kept; always counts it in the total.
    void Append(std::uint8_t byte);
    // For each kept byte a blank and two upper-case hexadecimal digits.
    std::string_view HexText() const { return text_; }
    // Count and total become 0.
    void Reset();

    std::uint16_t Capacity() const { return capacity_; }
    std::uint16_t Count() const { return count_; }
    std::uint32_t Total() const { return total_; }
    // The kept bytes (Count() of them).
    const std::uint8_t* Bytes() const { return bytes_.data(); }

private:
    std::uint16_t capacity_;
    std::string text_;
    std::vector<std::uint8_t> bytes_;
    std::uint16_t count_ = 0;
    std::uint32_t total_ = 0;
};

}  // namespace kordo
