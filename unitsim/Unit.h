// The simulated secondary unit: answers one exchange at a time as a unit of its model does, from
// its memory, with the unit's side of the block transfer and the faults it was asked to show.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>

#include "protocol/Slave.h"
#include "unitsim/Faults.h"
#include "unitsim/Memory.h"

namespace unitsim {

enum class Handshake : std::uint8_t { Ready, Confirm };

struct UnitSettings {
    std::array<std::uint8_t, 3> versionDigits{};  // what command 0x07 answers
    Handshake handshake = Handshake::Confirm;
    Faults faults;
};

// What the unit received, for the summary.
struct UnitSummary {
    std::map<std::uint8_t, long> commands;  // command byte -> times received
    long transfers = 0;                     // block transfers that ran to their end
    long abandoned = 0;                     // block transfers left unfinished
    long lineErrors = 0;                    // bad data blocks (a missing byte or a wrong checksum)
};

class Unit {
public:
    Unit(UnitMemory& memory, UnitSettings settings);

    // Reads and answers one exchange; false when no command byte came within waitMs.
    bool ServeOne(sork::SlaveLink& link, int waitMs);
    // Serves until stop is set (checked at least every pollMs).
    void Serve(sork::ByteChannel& channel, const std::atomic<bool>& stop, int pollMs = 100);

    // Called after every change of the memory (the program saves its image there).
    void OnChange(std::function<void()> f) { changed_ = std::move(f); }

    UnitMemory& Memory() { return *memory_; }
    const UnitMemory& Memory() const { return *memory_; }
    const UnitSettings& Settings() const { return settings_; }
    UnitSettings& Settings() { return settings_; }
    const UnitSummary& Summary() const { return summary_; }

private:
    enum class Step : std::uint8_t {
        Idle,
        SecondReady,
        Confirm1,
        Confirm2,
        Header,
        Refused,
        Block
    };

    void AnswerPlain(sork::SlaveLink& link, std::uint8_t command);
    void StartTransfer(sork::SlaveLink& link, std::uint8_t command);
    void ContinueTransfer(sork::SlaveLink& link);
    void TakeHeader(sork::SlaveLink& link);
    void MoveBlock(sork::SlaveLink& link);
    void Abandon();
    bool IsBlockCommand(std::uint8_t command) const;
    std::uint8_t ChecksumXor(std::uint8_t command) const;
    void Changed();

    UnitMemory* memory_;
    UnitSettings settings_;
    UnitSummary summary_;
    std::map<std::uint8_t, int> exchanges_;  // exchanges begun, by command
    std::function<void()> changed_;

    Step step_ = Step::Idle;
    std::uint8_t code_ = 0;
    std::uint16_t length_ = 0;
    std::uint16_t direction_ = 0;
};

}  // namespace unitsim
