// A simulated unit serving the master side of a pseudo-terminal pair on a thread of the test
// program; the loader under test opens slavePath(). Settings and faults are set before start();
// the unit's memory and summary are read after stop().
#pragma once

#include <atomic>
#include <thread>

#include "tests/support/Pty.h"
#include "unitsim/LineChannel.h"
#include "unitsim/Models.h"
#include "unitsim/Unit.h"

namespace kit::test {

class UnitOnPty {
public:
    explicit UnitOnPty(int row, unitsim::Handshake handshake = unitsim::Handshake::Confirm)
        : memory_(unitsim::ModelOfRow(row)),
          unit_(memory_, settingsOf(row, handshake)),
          channel_(pty_.master(), 200) {}
    ~UnitOnPty() { stop(); }
    UnitOnPty(const UnitOnPty&) = delete;
    UnitOnPty& operator=(const UnitOnPty&) = delete;

    void start() {
        if (thread_.joinable()) return;
        stop_.store(false);
        channel_.SetSilentAfter(unit_.Settings().faults.silentAfter);
        thread_ = std::thread([this] { unit_.Serve(channel_, stop_, 20); });
    }
    void stop() {
        stop_.store(true);
        if (thread_.joinable()) thread_.join();
    }

    const std::string& slavePath() const { return pty_.slavePath(); }
    unitsim::UnitMemory& memory() { return memory_; }
    unitsim::Unit& unit() { return unit_; }
    unitsim::Faults& faults() { return unit_.Settings().faults; }
    unitsim::LineChannel& channel() { return channel_; }

private:
    static unitsim::UnitSettings settingsOf(int row, unitsim::Handshake handshake) {
        unitsim::UnitSettings s;
        s.versionDigits = unitsim::VersionDigits(unitsim::ModelOfRow(row).version);
        s.handshake = handshake;
        return s;
    }

    PtyPair pty_;
    unitsim::UnitMemory memory_;
    unitsim::Unit unit_;
    unitsim::LineChannel channel_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace kit::test
