// An in-memory serial line for kordo's engines, for what a pseudo-terminal cannot show: bytes that
// arrive with a line error. The far end's bytes wait in incoming, each with its read status;
// what the engine wrote collects in sent.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "protocol/Channel.h"

namespace kordo::test {

using Line = std::vector<std::uint8_t>;

class MemoryLine final : public sork::ByteChannel {
public:
    struct In {
        std::uint8_t byte;
        int status;
    };

    bool WriteByte(std::uint8_t byte) override {
        sent.push_back(byte);
        return true;
    }
    std::uint8_t ReadByte(int& status) override {
        ++reads;
        if (incoming.empty()) {
            status = sork::kReadNothing;
            return 0;
        }
        const In in = incoming.front();
        incoming.pop_front();
        status = in.status;
        return in.byte;
    }
    void Purge() override {
        ++purges;
        incoming.clear();
    }
    bool ByteReady() override { return !incoming.empty(); }

    void give(const Line& bytes) {
        for (std::uint8_t b : bytes) incoming.push_back({b, sork::kReadOk});
    }
    void giveError(std::uint8_t byte) { incoming.push_back({byte, sork::kReadError}); }

    std::deque<In> incoming;
    Line sent;
    int reads = 0;
    int purges = 0;
};

}  // namespace kordo::test
