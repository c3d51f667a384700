/*
 * Keeps byte blocks and NUL-terminated texts in memory that each object owns alone. TMem::resize
 * makes the allocations, and length_ is 0 exactly when data_ is null, so copying and comparing
 * test the length before they touch the data. TStr::set builds on resize and counts the NUL in the
 * length: "abc" takes a block of 4 bytes, of which view() shows 3.
 */
#include "dispatcher/widgets/Mem.h"

#include <cstring>
#include <new>
#include <string>
#include <utility>

namespace kordo {

TMem::TMem(const TMem& other) {
    resize(other.length_);
    // Zero here means an empty source or a failed allocation.
    if (length_ != 0) std::memcpy(data_, other.data_, length_);
}

TMem& TMem::operator=(const TMem& other) {
    if (this != &other) {
        resize(other.length_);
        if (length_ != 0) std::memcpy(data_, other.data_, length_);
    }
    return *this;
}

TMem::TMem(TMem&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), length_(std::exchange(other.length_, 0)) {}

TMem& TMem::operator=(TMem&& other) noexcept {
    if (this != &other) {
        delete[] data_;
        data_ = std::exchange(other.data_, nullptr);
        length_ = std::exchange(other.length_, 0);
    }
    return *this;
}

TMem::~TMem() {
    delete[] data_;
}

void TMem::resize(std::uint16_t length) {
    if (length == length_) return;
    delete[] data_;
    // Both fields are reset before the allocation so that a failure leaves a valid empty block.
    data_ = nullptr;
    length_ = 0;
    if (length == 0) return;
    data_ = new (std::nothrow) std::uint8_t[length];
    if (data_ != nullptr) length_ = length;
}

bool TMem::operator==(const TMem& other) const {
    return length_ == other.length_ &&
           (length_ == 0 || std::memcmp(data_, other.data_, length_) == 0);
}

void TStr::set(const char* text) {
    set(text == nullptr ? std::string_view() : std::string_view(text));
}

void TStr::set(std::string_view text) {
    if (text.size() > kMaxChars) text = text.substr(0, kMaxChars);
    // The text may live inside this very block: copy it out before the block is replaced.
    const std::string copy(text);
    resize(static_cast<std::uint16_t>(copy.size() + 1));
    if (length() == 0) return;
    std::memcpy(data(), copy.data(), copy.size());
    data()[copy.size()] = 0;
}

const char* TStr::c_str() const {
    // A moved-from TStr has length 0 too, without even the zero byte.
    return length() == 0 ? "" : reinterpret_cast<const char*>(data());
}

std::string_view TStr::view() const {
    return length() == 0 ? std::string_view() : std::string_view(c_str(), length() - 1);
}

}  // namespace kordo
