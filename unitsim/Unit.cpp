#include "unitsim/Unit.h"

#include "protocol/Constants.h"
#include "protocol/LittleEndian.h"
#include "protocol/Status.h"

namespace unitsim {

namespace {

constexpr std::uint16_t kWrongHandshake = 0x1234;
constexpr std::uint8_t kVersionCommand = 0x07;
constexpr std::uint8_t kStateCommand = 0x14;
constexpr std::uint8_t kSpoiled = 0xFF;

// The status of an exchange the unit takes as it comes.
std::uint8_t ready() {
    return sork::kStatusReady;
}

std::array<std::uint8_t, 2> le16(std::uint16_t v) {
    std::array<std::uint8_t, 2> bytes{};
    sork::PutLe16(bytes.data(), v);
    return bytes;
}

}  // namespace

Unit::Unit(UnitMemory& memory, UnitSettings settings)
    : memory_(&memory), settings_(std::move(settings)) {}

bool Unit::ServeOne(sork::SlaveLink& link, int waitMs) {
    std::uint8_t command = 0;
    const sork::ReadStatus read = link.ReadCommand(command, waitMs);
    if (read == sork::ReadStatus::Nothing) return false;
    if (read != sork::ReadStatus::Ok) {  // status 6 has been answered
        ++summary_.lineErrors;
        Abandon();
        return true;
    }
    ++summary_.commands[command];

    const bool continuing = step_ != Step::Idle && command == code_;
    if (!continuing) {
        const int exchange = ++exchanges_[command];
        const auto chosen = settings_.faults.status.find(command);
        const auto from = settings_.faults.statusFrom.find(command);
        const bool due = from == settings_.faults.statusFrom.end() || exchange >= from->second;
        if (chosen != settings_.faults.status.end() && due) {
            Abandon();
            link.SendStatus(chosen->second);
            return true;
        }
    }
    if (command == sork::kAbortCommand) {
        Abandon();
        link.SendStatus(memory_->Model().answersProbe ? sork::kStatusReady
                                                      : sork::kStatusUnknownCommand);
        return true;
    }
    if (continuing) {
        ContinueTransfer(link);
        return true;
    }
    Abandon();  // any other command ends a transfer left open
    if (IsBlockCommand(command))
        StartTransfer(link, command);
    else
        AnswerPlain(link, command);
    return true;
}

// The stop flag is looked at only between commands, so pollMs sets how long an idle unit may take
// to notice it.
void Unit::Serve(sork::ByteChannel& channel, const std::atomic<bool>& stop, int pollMs) {
    sork::SlaveLink link(channel);
    while (!stop.load()) ServeOne(link, pollMs);
}

bool Unit::IsBlockCommand(std::uint8_t command) const {
    if (command == kActivation) return memory_->Model().hasActivation;
    return memory_->HasArea(command);
}

std::uint8_t Unit::ChecksumXor(std::uint8_t command) const {
    return settings_.faults.badChecksum.count(command) != 0 ? kSpoiled : 0;
}

void Unit::AnswerPlain(sork::SlaveLink& link, std::uint8_t command) {
    if (command == kVersionCommand && memory_->Model().hasVersion) {
        link.AnswerExchange(sork::kDirFromSlave, settings_.versionDigits.data(),
                            settings_.versionDigits.size(), ready, ChecksumXor(command));
        return;
    }
    if (command == kStateCommand) {
        std::uint8_t state = kStateReady;
        link.AnswerExchange(sork::kDirFromSlave, &state, 1, ready);
        return;
    }
    link.SendStatus(sork::kStatusUnknownCommand);
}

void Unit::StartTransfer(sork::SlaveLink& link, std::uint8_t command) {
    code_ = command;
    const bool isReady = settings_.handshake == Handshake::Ready;
    const std::uint16_t word = settings_.faults.badHandshake ? kWrongHandshake
                               : isReady                     ? sork::kReadyWord
                                                             : sork::kConfirmWord;
    link.AnswerExchange(sork::kDirFromSlave, le16(word).data(), 2, ready);
    step_ = isReady ? Step::SecondReady : Step::Confirm1;
}

void Unit::ContinueTransfer(sork::SlaveLink& link) {
    switch (step_) {
        case Step::SecondReady:
            link.AnswerExchange(sork::kDirFromSlave, le16(sork::kReadyWord).data(), 2, ready);
            step_ = Step::Header;
            return;
        case Step::Confirm1:
        case Step::Confirm2: {
            std::uint8_t echo[2] = {};
            bool confirmed = false;
            const bool whole = link.AnswerExchange(sork::kDirToSlave, echo, 2, [&] {
                confirmed = sork::GetLe16(echo) == sork::kConfirmWord;
                return static_cast<std::uint8_t>(confirmed ? sork::kStatusReady
                                                           : sork::kStatusFailure);
            });
            if (!whole) ++summary_.lineErrors;
            if (!whole || !confirmed) {
                Abandon();
                return;
            }
            step_ = step_ == Step::Confirm1 ? Step::Confirm2 : Step::Header;
            return;
        }
        case Step::Header: TakeHeader(link); return;
        case Step::Refused:
            link.SendStatus(sork::kStatusUnknownCommand);
            step_ = Step::Idle;
            return;
        case Step::Block: MoveBlock(link); return;
        case Step::Idle: return;
    }
}

void Unit::TakeHeader(sork::SlaveLink& link) {
    std::uint8_t header[4] = {};
    bool valid = false;
    const bool whole = link.AnswerExchange(sork::kDirToSlave, header, 4, [&] {
        length_ = sork::GetLe16(header);
        direction_ = sork::GetLe16(header + 2);
        if (code_ == kActivation)
            valid = direction_ == sork::kDirToSlave && length_ == 0;
        else if (direction_ == sork::kDirFromSlave)
            valid = memory_->Readable(code_);
        else
            valid = direction_ == sork::kDirToSlave && memory_->Writable(code_);
        return static_cast<std::uint8_t>(valid ? sork::kStatusReady : sork::kStatusUnknownCommand);
    });
    if (!whole) {
        ++summary_.lineErrors;
        Abandon();
        return;
    }
    step_ = valid ? Step::Block : Step::Refused;
}

void Unit::MoveBlock(sork::SlaveLink& link) {
    step_ = Step::Idle;
    if (direction_ == sork::kDirFromSlave) {
        // The first length bytes of the area, zero-padded beyond what it holds.
        Bytes data = memory_->Read(code_);
        data.resize(length_, 0);
        link.AnswerExchange(sork::kDirFromSlave, data.data(), length_ > 0 ? data.size() : 0, ready,
                            ChecksumXor(code_));
        ++summary_.transfers;
        return;
    }
    // A block that does not come whole changes nothing.
    Bytes data(length_);
    const bool whole = link.AnswerExchange(sork::kDirToSlave, data.data(), data.size(), [&] {
        if (code_ == kActivation)
            memory_->Activate();
        else
            memory_->Write(code_, data);
        return static_cast<std::uint8_t>(sork::kStatusReady);
    });
    if (!whole) {
        ++summary_.lineErrors;
        ++summary_.abandoned;
        return;
    }
    ++summary_.transfers;
    Changed();
}

void Unit::Abandon() {
    if (step_ != Step::Idle) ++summary_.abandoned;
    step_ = Step::Idle;
}

void Unit::Changed() {
    if (changed_) changed_();
}

}  // namespace unitsim
