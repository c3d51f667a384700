// Byte blocks and texts of kordo's windows.
#pragma once

#include <cstdint>
#include <string_view>

namespace kordo {

// A block of bytes with a 16-bit length that owns its data. Resizing to another length drops the
// contents; a failed allocation leaves length 0 and no block.
class TMem {
public:
    TMem() = default;
    explicit TMem(std::uint16_t length) { resize(length); }
    TMem(const TMem& other);
    TMem& operator=(const TMem& other);
    TMem(TMem&& other) noexcept;
    TMem& operator=(TMem&& other) noexcept;
    ~TMem();

    // Length 0 frees the block; the same length keeps block and contents.
    void resize(std::uint16_t length);
    std::uint16_t length() const { return length_; }
    std::uint8_t* data() { return data_; }
    const std::uint8_t* data() const { return data_; }

    bool operator==(const TMem& other) const;

private:
    std::uint8_t* data_ = nullptr;
    std::uint16_t length_ = 0;
};

// A NUL-terminated text in a TMem: a new one holds the single zero byte.
class TStr : public TMem {
public:
    // Longest text a TStr holds: its NUL must still fit the 16-bit length.
    static constexpr std::size_t kMaxChars = 0xFFFE;

    TStr() { set(nullptr); }
    TStr(const char* text) { set(text); }       // NOLINT: a TStr stands in for a C text
    TStr(std::string_view text) { set(text); }  // NOLINT

    // Copies the text with its NUL; no text stores the single zero byte. A longer text than
    // kMaxChars is cut there.
    void set(const char* text);
    void set(std::string_view text);
    TStr& operator=(const char* text) {
        set(text);
        return *this;
    }

    // The text; a block lost to a failed allocation reads as empty.
    const char* c_str() const;
    std::string_view view() const;
    operator const char*() const { return c_str(); }  // NOLINT
};

}  // namespace kordo
