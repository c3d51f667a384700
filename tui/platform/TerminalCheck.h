// Whether the terminal TERM names can show the toolkit's windows, judged from its description
// alone, before anything is written to it.
#pragma once

#include <string>

namespace tui {

// Why the terminal cannot show windows ("is TERM set to a known terminal?", "TERM=vt52 has no
// reverse video"): unknown, or without cursor addressing, or without reverse video or standout
// for the focused and selected items. Empty when it can.
std::string UnusableTerminal();

}  // namespace tui
