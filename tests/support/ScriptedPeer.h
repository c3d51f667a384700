// A scripted far end of a serial line: on its own thread it runs a list of steps on the master side
// of a pseudo-terminal pair (read a number of bytes, then answer with given bytes), and keeps every
// byte it read. A step that reads less than it expected ends the script.
#pragma once

#include <chrono>
#include <cstdint>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/Pty.h"

namespace kit::test {

struct PeerStep {
    std::size_t expect = 0;           // bytes to read before answering
    std::vector<std::uint8_t> reply;  // bytes written after them
    int delayMs = 0;                  // pause between reading and answering
};

class ScriptedPeer {
public:
    ScriptedPeer(const PtyPair& line, std::vector<PeerStep> steps, int byteTimeoutMs = 3000)
        : line_(line), steps_(std::move(steps)), byteTimeoutMs_(byteTimeoutMs) {
        thread_ = std::thread([this] { Run(); });
    }
    ~ScriptedPeer() { Join(); }
    ScriptedPeer(const ScriptedPeer&) = delete;
    ScriptedPeer& operator=(const ScriptedPeer&) = delete;

    // Waits for the script to end; the bytes read from the line, in order.
    const std::vector<std::uint8_t>& Join() {
        if (thread_.joinable()) thread_.join();
        return heard_;
    }
    // True when every step read all the bytes it expected.
    bool Complete() {
        Join();
        return complete_;
    }

private:
    void Run() {
        for (const PeerStep& step : steps_) {
            const std::vector<std::uint8_t> got =
                line_.Read(step.expect, std::chrono::milliseconds(byteTimeoutMs_));
            heard_.insert(heard_.end(), got.begin(), got.end());
            if (got.size() < step.expect) return;
            if (step.delayMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(step.delayMs));
            if (!step.reply.empty()) line_.Write(step.reply);
        }
        complete_ = true;
    }

    const PtyPair& line_;
    std::vector<PeerStep> steps_;
    int byteTimeoutMs_;
    std::vector<std::uint8_t> heard_;
    bool complete_ = false;
    std::thread thread_;
};

}  // namespace kit::test
