/*
 * Builds the closing report from the unit's counters, the line's byte counts and the memory's
 * activation count, without changing any of them.
 */
#include "unitsim/Summary.h"

#include <cstdio>

namespace unitsim {

std::string SummaryText(const Unit& unit, const LineChannel& line) {
    const UnitSummary& s = unit.Summary();
    const UnitModel& m = unit.Memory().Model();
    std::string out = "unitsim: row " + std::to_string(m.row) + " \"" + m.label + "\"\n";
    out += "bytes received " + std::to_string(line.BytesReceived()) + ", sent " +
           std::to_string(line.BytesSent()) + "\n";
    for (const auto& [command, times] : s.commands) {
        char text[64];
        // The 64 bytes leave room even for a 20-character count after the 19 characters ahead of
        // it.
        std::snprintf(text, sizeof text, "command byte 0x%02X: %ld\n", command, times);
        out += text;
    }
    out += "block transfers " + std::to_string(s.transfers) + ", abandoned " +
           std::to_string(s.abandoned) + ", bad blocks " + std::to_string(s.lineErrors) +
           ", activations " + std::to_string(unit.Memory().Activations()) + "\n";
    return out;
}

}  // namespace unitsim
