// DATA: a growable byte buffer that owns its bytes. The numeric tables, the packed tables and the
// link engines' logs and answers are kept in it.
#pragma once

#include <cstdint>
#include <vector>

namespace zemtab {

class DATA {
public:
    DATA() = default;
    virtual ~DATA() = default;
    DATA(const DATA&) = default;
    DATA& operator=(const DATA&) = default;
    DATA(DATA&&) noexcept = default;
    DATA& operator=(DATA&&) noexcept = default;

    void Clear();
    // Frees the old bytes and makes room for n new ones; their contents are left to the caller
    // (here they read as zero).
    void Resize(std::uint32_t n);
    void Zero(std::uint32_t n);
    void Assign(const std::uint8_t* bytes, std::uint32_t n);
    void Append(std::uint8_t byte);

    std::uint32_t Size() const { return static_cast<std::uint32_t>(bytes_.size()); }
    std::uint8_t* Bytes() { return bytes_.empty() ? nullptr : bytes_.data(); }
    const std::uint8_t* Bytes() const { return bytes_.empty() ? nullptr : bytes_.data(); }
    std::uint8_t& operator[](std::uint32_t i) { return bytes_[i]; }
    std::uint8_t operator[](std::uint32_t i) const { return bytes_[i]; }

    bool Equals(const DATA& other) const { return bytes_ == other.bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace zemtab
