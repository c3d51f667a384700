#include "dispatcher/link/SorkServer.h"

#include <new>

#include "protocol/Slave.h"
#include "protocol/Status.h"

namespace kordo {

namespace {

// The engine's own byte operations as a byte channel, so that the slave rules of protocol/Slave
// move every byte through them (and through the logs of a derived class).
class EngineLine final : public sork::ByteChannel {
public:
    explicit EngineLine(SORK_SRVR& engine) : engine_(engine) {}

    bool WriteByte(std::uint8_t byte) override {
        engine_.PutByte(byte);
        return true;
    }
    std::uint8_t ReadByte(sork::ReadStatus& status) override {
        RecvError flags = RecvError::None;
        const std::uint8_t byte = engine_.GetByte(flags);
        status = ToReadStatus(flags);
        return byte;
    }
    void Purge() override { engine_.Channel().Purge(); }
    bool ByteReady() override { return engine_.ByteReady(); }

private:
    SORK_SRVR& engine_;
};

}  // namespace

SORK_SRVR::SORK_SRVR(sork::ByteChannel& channel) : channel_(&channel) {
    channel_->Purge();
}

SORK_SRVR::~SORK_SRVR() = default;

void SORK_SRVR::PutByte(std::uint8_t byte) {
    channel_->WriteByte(byte);
}

std::uint8_t SORK_SRVR::GetByte(RecvError& flags) {
    sork::ReadStatus status = sork::ReadStatus::Ok;
    const std::uint8_t byte = channel_->ReadByte(status);
    flags = ToRecvError(status);
    return byte;
}

bool SORK_SRVR::ByteReady() {
    return channel_->ByteReady();
}

void SORK_SRVR::HandleRequest() {
    EngineLine line(*this);
    sork::SlaveLink link(line);

    RecvError flags = RecvError::None;
    const std::uint8_t byte = GetByte(flags);
    if (flags != RecvError::None) {
        status_ = sork::kStatusFailure;
        link.SendStatus(status_);
        return;
    }
    const sork::DecodedCommand command = sork::KordoCommands().Decode(byte);
    const sork::CMD_ENTRY& descriptor = *command.descriptor;
    std::uint8_t length = descriptor.length;
    std::uint8_t direction = descriptor.direction;
    if (!Accept(descriptor, length, direction)) {
        status_ = sork::kStatusUnknownCommand;
        link.SendStatus(status_);
        return;
    }

    status_ = sork::kStatusReady;
    sork::Bytes data;
    try {
        data.assign(length, 0);
    } catch (const std::bad_alloc&) {
        // Nothing is sent; the master times out.
        status_ = sork::kStatusFailure;
        return;
    }
    const bool taken = link.AnswerExchange(direction, data.data(), length, [&] {
        status_ = static_cast<std::uint8_t>(Answer(descriptor, command.address, data));
        data.resize(length);  // the block sent is the exchange's length, whatever Answer did
        return status_;
    });
    if (!taken) status_ = sork::kStatusFailure;
}

}  // namespace kordo
