/*
 * Runs the answering end of an exchange, holding nothing between calls but the channel pointer: a
 * caller takes a command with ReadCommand, then AnswerExchange puts status bytes and data blocks
 * in the order the master waits for them.
 */
#include "protocol/Slave.h"

#include "protocol/Checksum.h"
#include "protocol/Constants.h"
#include "protocol/Status.h"
#include "protocol/Timer.h"

namespace sork {

ReadStatus SlaveLink::ReadCommand(std::uint8_t& byte, int waitMs) {
    TIMER timer(waitMs);
    ReadStatus status = ReadStatus::Nothing;
    // Reads before it looks at the timer, so a wait of 0 still makes one attempt.
    do {
        byte = channel_->ReadByte(status);
    } while (status == ReadStatus::Nothing && !timer.Expired());
    if (status == ReadStatus::Error) SendStatus(kStatusFailure);
    return status;
}

bool SlaveLink::SendStatus(std::uint8_t status) {
    return channel_->WriteByte(status);
}

bool SlaveLink::SendData(const std::uint8_t* data, std::size_t n, std::uint8_t checksumXor) {
    for (std::size_t i = 0; i < n; ++i)
        if (!channel_->WriteByte(data[i])) return false;
    if (!HasChecksum(kDirFromSlave, n)) return true;
    return channel_->WriteByte(static_cast<std::uint8_t>(Checksum(data, n) ^ checksumXor));
}

bool SlaveLink::ReceiveData(std::uint8_t* data, std::size_t n) {
    ReadStatus status = ReadStatus::Ok;
    for (std::size_t i = 0; i < n; ++i) {
        data[i] = channel_->ReadByte(status);
        if (status != ReadStatus::Ok) return false;
    }
    // A 2-byte block carries no checksum in this direction and is accepted once both bytes are in.
    if (!HasChecksum(kDirToSlave, n)) return true;
    const std::uint8_t sum = channel_->ReadByte(status);
    return status == ReadStatus::Ok && sum == Checksum(data, n);
}

bool SlaveLink::AnswerExchange(std::uint8_t direction, std::uint8_t* data, std::size_t n,
                               const std::function<std::uint8_t()>& answer,
                               std::uint8_t checksumXor) {
    if (direction == kDirToSlave && n > 0) {
        // The master holds its block back until this status; the one from answer() is a second
        // status byte, sent after the block.
        SendStatus(kStatusReady);
        if (!ReceiveData(data, n)) return false;
    }
    // Called after a block to the slave is in and before one from it goes out, so answer() can
    // read or fill data.
    const std::uint8_t status = answer();
    SendStatus(status);
    if (direction == kDirFromSlave && n > 0 && status == kStatusReady)
        SendData(data, n, checksumXor);
    return true;
}

}  // namespace sork
