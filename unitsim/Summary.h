// The text the unit prints when it is stopped: what it received and did.
#pragma once

#include <string>

#include "unitsim/LineChannel.h"
#include "unitsim/Unit.h"

namespace unitsim {

std::string SummaryText(const Unit& unit, const LineChannel& line);

}  // namespace unitsim
