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
    const int read = link.ReadCommand(command, waitMs);
    if (read == sork::kReadNothing) return false;
    if (read != sork::kReadOk) {  // status 6 has been answered
        ++summary_.lineErrors;
        abandon();
        return true;
    }
    ++summary_.commands[command];

    const bool continuing = step_ != Step::Idle && command == code_;
    if (!continuing) {
        const auto chosen = settings_.faults.status.find(command);
        if (chosen != settings_.faults.status.end()) {
            abandon();
            link.SendStatus(chosen->second);
            return true;
        }
    }
    if (command == sork::kAbortCommand) {
        abandon();
        link.SendStatus(memory_->Model().answersProbe ? sork::kStatusReady
                                                      : sork::kStatusUnknownCommand);
        return true;
    }
    if (continuing) {
        continueTransfer(link);
        return true;
    }
    abandon();  // any other command ends a transfer left open
    if (isBlockCommand(command))
        startTransfer(link, command);
    else
        answerPlain(link, command);
    return true;
}

void Unit::Serve(sork::ByteChannel& channel, const std::atomic<bool>& stop, int pollMs) {
    sork::SlaveLink link(channel);
    while (!stop.load()) ServeOne(link, pollMs);
}

bool Unit::isBlockCommand(std::uint8_t command) const {
    if (command == kActivation) return memory_->Model().hasActivation;
    return memory_->HasArea(command);
}

std::uint8_t Unit::checksumXor(std::uint8_t command) const {
    return settings_.faults.badChecksum.count(command) != 0 ? kSpoiled : 0;
}

void Unit::answerPlain(sork::SlaveLink& link, std::uint8_t command) {
    if (command == kVersionCommand && memory_->Model().hasVersion) {
        link.SendStatus(sork::kStatusReady);
        link.SendData(settings_.versionDigits.data(), settings_.versionDigits.size(),
                      checksumXor(command));
        return;
    }
    if (command == kStateCommand) {
        const std::uint8_t state = kStateReady;
        link.SendStatus(sork::kStatusReady);
        link.SendData(&state, 1);
        return;
    }
    link.SendStatus(sork::kStatusUnknownCommand);
}

void Unit::startTransfer(sork::SlaveLink& link, std::uint8_t command) {
    code_ = command;
    const bool ready = settings_.handshake == Handshake::Ready;
    const std::uint16_t word = settings_.faults.badHandshake ? kWrongHandshake
                               : ready                       ? sork::kReadyWord
                                                             : sork::kConfirmWord;
    link.SendStatus(sork::kStatusReady);
    link.SendData(le16(word).data(), 2);
    step_ = ready ? Step::SecondReady : Step::Confirm1;
}

void Unit::continueTransfer(sork::SlaveLink& link) {
    switch (step_) {
        case Step::SecondReady:
            link.SendStatus(sork::kStatusReady);
            link.SendData(le16(sork::kReadyWord).data(), 2);
            step_ = Step::Header;
            return;
        case Step::Confirm1:
        case Step::Confirm2: {
            link.SendStatus(sork::kStatusReady);
            std::uint8_t echo[2] = {};
            if (!link.ReceiveData(echo, 2)) {
                ++summary_.lineErrors;
                abandon();
                return;
            }
            if (sork::GetLe16(echo) != sork::kConfirmWord) {
                link.SendStatus(sork::kStatusFailure);
                abandon();
                return;
            }
            link.SendStatus(sork::kStatusReady);
            step_ = step_ == Step::Confirm1 ? Step::Confirm2 : Step::Header;
            return;
        }
        case Step::Header: takeHeader(link); return;
        case Step::Refused:
            link.SendStatus(sork::kStatusUnknownCommand);
            step_ = Step::Idle;
            return;
        case Step::Block: moveBlock(link); return;
        case Step::Idle: return;
    }
}

void Unit::takeHeader(sork::SlaveLink& link) {
    link.SendStatus(sork::kStatusReady);
    std::uint8_t header[4] = {};
    if (!link.ReceiveData(header, 4)) {
        ++summary_.lineErrors;
        abandon();
        return;
    }
    length_ = sork::GetLe16(header);
    direction_ = sork::GetLe16(header + 2);
    const bool valid = code_ == kActivation ? direction_ == sork::kDirToSlave && length_ == 0
                                            : memory_->Accepts(code_, direction_);
    if (!valid) {
        link.SendStatus(sork::kStatusUnknownCommand);
        step_ = Step::Refused;
        return;
    }
    link.SendStatus(sork::kStatusReady);
    step_ = Step::Block;
}

void Unit::moveBlock(sork::SlaveLink& link) {
    step_ = Step::Idle;
    link.SendStatus(sork::kStatusReady);
    if (direction_ == sork::kDirFromSlave) {
        const Bytes data = memory_->Read(code_, length_);
        if (length_ > 0) link.SendData(data.data(), data.size(), checksumXor(code_));
        ++summary_.transfers;
        return;
    }
    Bytes data(length_);
    if (length_ > 0) {
        // A block that does not come whole changes nothing.
        if (!link.ReceiveData(data.data(), data.size())) {
            ++summary_.lineErrors;
            ++summary_.abandoned;
            return;
        }
    }
    if (code_ == kActivation)
        memory_->Activate();
    else
        memory_->Write(code_, data);
    if (length_ > 0) link.SendStatus(sork::kStatusReady);
    ++summary_.transfers;
    changed();
}

void Unit::abandon() {
    if (step_ != Step::Idle) ++summary_.abandoned;
    step_ = Step::Idle;
}

void Unit::changed() {
    if (changed_) changed_();
}

}  // namespace unitsim
