/*
 * Writes the separator before each text except the first, so no texts give an empty string.
 */
#include "protocol/JoinLines.h"

namespace sork {

std::string JoinLines(std::span<const std::string> texts) {
    std::string out;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) out += '\r';
        out += texts[i];
    }
    return out;
}

}  // namespace sork
