// A simulated unit serving the master side of a pseudo-terminal pair on a thread of the test
// program; the loader under test opens SlavePath(). Settings and faults are set before Start();
// the unit's memory and summary are read after Stop().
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
          unit_(memory_, SettingsOf(row, handshake)),
          channel_(pty_.Master(), std::chrono::milliseconds(200)) {}
    ~UnitOnPty() { Stop(); }
    UnitOnPty(const UnitOnPty&) = delete;
    UnitOnPty& operator=(const UnitOnPty&) = delete;

    void Start() {
        if (thread_.joinable()) return;
        stop_.store(false);
        channel_.SetSilentAfter(unit_.Settings().faults.silentAfter);
        thread_ = std::thread([this] { unit_.Serve(channel_, stop_, 20); });
    }
    void Stop() {
        stop_.store(true);
        if (thread_.joinable()) thread_.join();
    }

    const std::string& SlavePath() const { return pty_.SlavePath(); }
    unitsim::UnitMemory& Memory() { return memory_; }
    unitsim::Unit& Unit() { return unit_; }
    unitsim::Faults& Faults() { return unit_.Settings().faults; }
    unitsim::LineChannel& Channel() { return channel_; }

private:
    static unitsim::UnitSettings SettingsOf(int row, unitsim::Handshake handshake) {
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
