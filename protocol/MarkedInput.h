// Line errors in a byte stream read with PARMRK: the kernel hands a byte received with a parity or
// framing error on as 0xFF 0x00 byte and a valid 0xFF as 0xFF 0xFF. This turns the stream back into
// bytes, each with its error flag.
#pragma once

#include <cstdint>

namespace sork {

class MarkedInput {
public:
    enum class Result { Byte, LineError, More };

    // Feeds one raw byte. Byte: out holds a received byte. LineError: out holds the byte that
    // came with an error (or 0 for a break). More: the raw byte began or continued a marked
    // sequence; feed the next one.
    Result Feed(std::uint8_t raw, std::uint8_t& out);
    // True inside a marked sequence.
    bool Pending() const { return state_ != 0; }
    void Reset() { state_ = 0; }

private:
    int state_ = 0;  // 0 plain, 1 after 0xFF, 2 after 0xFF 0x00
};

}  // namespace sork
