// The unit's side of a block transfer as scripted peer steps, answered at once: the handshake
// word (the ready word twice, or the confirmation word and its two echoes), the 4-byte header, and
// the block in its direction with the checksum rules of the line.
#pragma once

#include <cstdint>
#include <vector>

#include "protocol/Constants.h"
#include "tests/support/ScriptedPeer.h"

namespace kit::test {

inline std::vector<PeerStep> UnitBlockSteps(std::uint16_t word,
                                            const std::vector<std::uint8_t>& header,
                                            std::uint8_t direction,
                                            const std::vector<std::uint8_t>& block) {
    const std::vector<std::uint8_t> wordBytes = {static_cast<std::uint8_t>(word & 0xFF),
                                                 static_cast<std::uint8_t>(word >> 8)};
    const std::vector<std::uint8_t> handshake = {
        0x00, wordBytes[0], wordBytes[1], static_cast<std::uint8_t>(wordBytes[0] ^ wordBytes[1])};
    std::vector<PeerStep> steps;
    steps.push_back({1, handshake});
    if (word == sork::kReadyWord) {
        steps.push_back({1, handshake});
    } else {
        steps.push_back({1, {0x00}});
        steps.push_back({2, {0x00}});
        steps.push_back({1, {0x00}});
        steps.push_back({2, {0x00}});
    }
    steps.push_back({1, {0x00}});
    steps.push_back({header.size() + 1, {0x00}});  // with its checksum
    std::uint8_t sum = 0;
    for (std::uint8_t b : block) sum ^= b;
    if (direction == sork::kDirFromSlave) {
        std::vector<std::uint8_t> reply = {0x00};
        reply.insert(reply.end(), block.begin(), block.end());
        reply.push_back(sum);
        steps.push_back({1, reply});
    } else {
        steps.push_back({1, {0x00}});
        steps.push_back({block.size() + (block.size() >= 3 ? 1 : 0), {0x00}});
    }
    return steps;
}

}  // namespace kit::test
