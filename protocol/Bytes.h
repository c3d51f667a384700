// The byte buffer the link engines keep their logs and answers in.
#pragma once

#include <cstdint>
#include <vector>

namespace sork {

using Bytes = std::vector<std::uint8_t>;

}  // namespace sork
