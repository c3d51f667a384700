// An in-memory serial line for the engines of both sides, for what a pseudo-terminal cannot show:
// bytes that arrive with a line error. The far end's bytes wait in incoming, each with its read
// status; what the engine wrote collects in sent.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "protocol/Channel.h"

namespace kit::test {

using Line = std::vector<std::uint8_t>;

class MemoryLine final : public sork::ByteChannel {
public:
    struct In {
        std::uint8_t byte;
        sork::ReadStatus status;
    };

    bool WriteByte(std::uint8_t byte) override {
        sent.push_back(byte);
        while (!onWrite.empty()) {
            incoming.push_back(onWrite.front());
            onWrite.pop_front();
        }
        return true;
    }
    std::uint8_t ReadByte(sork::ReadStatus& status) override {
        ++reads;
        if (incoming.empty()) {
            status = sork::ReadStatus::Nothing;
            return 0;
        }
        const In in = incoming.front();
        incoming.pop_front();
        status = in.status;
        // A byte with a line error comes as the line gave it, as kordo's UART hands it on.
        return in.byte;
    }
    void Purge() override {
        ++purges;
        incoming.clear();
    }
    bool ByteReady() override { return !incoming.empty(); }

    void Give(const Line& bytes) {
        for (std::uint8_t b : bytes) incoming.push_back({b, sork::ReadStatus::Ok});
    }
    void GiveError(std::uint8_t byte) { incoming.push_back({byte, sork::ReadStatus::Error}); }
    // The far end's answer: it arrives once the engine has written a byte. The byte at errorAt
    // (if any) comes with a line error.
    void Answer(const Line& bytes, int errorAt = -1) {
        for (std::size_t i = 0; i < bytes.size(); ++i)
            onWrite.push_back({bytes[i], static_cast<int>(i) == errorAt ? sork::ReadStatus::Error
                                                                        : sork::ReadStatus::Ok});
    }

    std::deque<In> incoming;
    std::deque<In> onWrite;
    Line sent;
    int reads = 0;
    int purges = 0;
};

}  // namespace kit::test
