// Joins texts with a carriage return between consecutive ones (none after the last).
#pragma once

#include <span>
#include <string>

namespace sork {

std::string JoinLines(std::span<const std::string> texts);

}  // namespace sork
