// Faults the simulated unit shows on request.
#pragma once

#include <cstdint>
#include <map>
#include <set>

namespace unitsim {

struct Faults {
    long long silentAfter = -1;                   // falls silent after this many bytes sent
    std::set<std::uint8_t> badChecksum;           // commands whose data carry a wrong checksum
    std::map<std::uint8_t, std::uint8_t> status;  // command -> the status it is answered with
    // command -> the first of its exchanges the status fault answers (1 when not given), so that
    // a later one fails where an earlier one went through (a write after a read of the same area)
    std::map<std::uint8_t, int> statusFrom;
    bool badHandshake = false;  // the handshake word is neither of the two
};

}  // namespace unitsim
