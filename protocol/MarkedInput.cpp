#include "protocol/MarkedInput.h"

namespace sork {

MarkedInput::Result MarkedInput::Feed(std::uint8_t raw, std::uint8_t& out) {
    switch (state_) {
        case 0:
            if (raw == 0xFF) {
                state_ = 1;
                return Result::More;
            }
            out = raw;
            return Result::Byte;
        case 1:
            if (raw == 0x00) {
                state_ = 2;
                return Result::More;
            }
            // 0xFF 0xFF is a valid 0xFF; anything else after 0xFF cannot come from the kernel
            // and is taken as the byte it is.
            state_ = 0;
            out = raw;
            return Result::Byte;
        default:
            state_ = 0;
            out = raw;
            return Result::LineError;
    }
}

}  // namespace sork
