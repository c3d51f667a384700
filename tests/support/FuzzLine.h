// The far end of a fuzz target's line: the input's bytes, read one by one; every 0xFE stands for a
// byte that came with a line error. What the engine writes is only counted.
#pragma once

#include <cstddef>
#include <cstdint>

#include "protocol/Channel.h"

namespace kit::test {

class FuzzLine final : public sork::ByteChannel {
public:
    FuzzLine(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool WriteByte(std::uint8_t) override {
        ++written;
        return true;
    }
    std::uint8_t ReadByte(sork::ReadStatus& status) override {
        ++read;
        if (at_ >= size_) {
            status = sork::ReadStatus::Nothing;
            return 0;
        }
        const std::uint8_t b = data_[at_++];
        status = b == 0xFE ? sork::ReadStatus::Error : sork::ReadStatus::Ok;
        return b;
    }
    void Purge() override {}
    bool ByteReady() override { return at_ < size_; }
    // Input bytes not read yet.
    std::size_t Left() const { return size_ - at_; }

    std::size_t written = 0;
    std::size_t read = 0;

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

}  // namespace kit::test
