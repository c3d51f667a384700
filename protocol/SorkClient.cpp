/*
 * Drives the master's end of an exchange: Transact sends the command byte, waits for a status and
 * moves at most one data block, leaving the outcome in status_ and received data in the caller's
 * answer buffer. Its bytes go through PutByte and GetByte, which check the stop flag first and
 * keep the trace. A write that fails sets refused_, which Transact reads to end a block early and
 * clears, with the trace and the answer, when the next exchange starts.
 */
#include "protocol/SorkClient.h"

#include "protocol/Checksum.h"
#include "protocol/Constants.h"
#include "protocol/Status.h"
#include "protocol/Timer.h"

namespace sork {

SORK_CLNT::SORK_CLNT(ByteChannel* channel, Bytes* answer, std::int32_t timeoutMs,
                     const CMD_TABLE& table)
    : channel_(channel), answer_(answer), table_(&table), timeout_(timeoutMs) {}

void SORK_CLNT::Setup(ByteChannel* channel, std::int32_t timeoutMs, bool tracing) {
    channel_ = channel;
    timeout_ = timeoutMs;
    tracing_ = tracing;
}

void SORK_CLNT::PutByte(std::uint8_t byte) {
    if (Stopped()) {
        LineRefused();
        return;
    }
    if (!channel_->WriteByte(byte)) LineRefused();
    if (tracing_) sent_.push_back(byte);
}

std::uint8_t SORK_CLNT::GetByte(ReadStatus& readStatus) {
    if (Stopped()) {
        // Error, not Nothing: AwaitStatus repeats its read on Nothing until the time-out, so Error
        // is what ends the wait at once after a stop.
        readStatus = ReadStatus::Error;
        return 0;
    }
    const std::uint8_t byte = channel_->ReadByte(readStatus);
    if (tracing_ && readStatus == ReadStatus::Ok) received_.push_back(byte);
    return byte;
}

bool SORK_CLNT::ByteReady() {
    return channel_->ByteReady();
}

int SORK_CLNT::DataRequest(std::uint8_t code, std::uint8_t address) {
    const CMD_ENTRY& descriptor = *table_->Decode(table_->Compose(code, address)).descriptor;
    if (descriptor.cls != kClassData) {
        status_ = kStatusUnknownCommand;
        return status_;
    }
    // No source block is passed, so an entry that directs data to the slave fails in Transact
    // before its command byte is written.
    return Transact(code, address, nullptr, descriptor.length, descriptor.direction);
}

int SORK_CLNT::AwaitStatus(std::int32_t& waitedMs) {
    TIMER timer(timeout_);
    ReadStatus readStatus = ReadStatus::Nothing;
    std::uint8_t byte = 0;
    do {
        byte = GetByte(readStatus);
    } while (readStatus == ReadStatus::Nothing && !timer.Expired());
    waitedMs = timer.Elapsed();
    return readStatus == ReadStatus::Ok ? byte : kStatusFailure;
}

int SORK_CLNT::Transact(std::uint8_t code, std::uint8_t address, const std::uint8_t* data,
                        std::uint32_t n, std::uint8_t direction) {
    // Bytes left over from an earlier exchange could otherwise be taken for this one's status.
    channel_->Purge();
    answer_->clear();
    sent_.clear();
    received_.clear();
    statusWait_ = 0;
    refused_ = false;
    // Sized in full beforehand, so the loop can store by index and bytes never read stay 0.
    if (n > 0 && direction != kDirToSlave) answer_->assign(n, 0);

    if (n > 0 && direction == kDirToSlave && data == nullptr) {
        // Nothing to send from: the exchange is not started.
        status_ = kStatusFailure;
        return status_;
    }

    PutByte(table_->Compose(code, address));
    std::int32_t waited = 0;
    status_ = AwaitStatus(waited);
    if (waited > statusWait_) statusWait_ = waited;
    if (n == 0 || status_ != kStatusReady) return status_;

    if (direction == kDirFromSlave) {
        const bool stopOnSilence = !ReadOnAfterSilence();
        std::uint8_t x = 0;
        bool failed = false;
        bool silent = false;
        for (std::uint32_t i = 0; i < n && !(silent && stopOnSilence); ++i) {
            ReadStatus readStatus = ReadStatus::Ok;
            const std::uint8_t byte = GetByte(readStatus);
            // Stays set once a read fails, while silent follows the last read only: a byte with a
            // line error spoils the block but does not by itself end the reading.
            failed = failed || readStatus != ReadStatus::Ok;
            silent = readStatus == ReadStatus::Nothing;
            (*answer_)[i] = byte;
            // Running XOR to hold against the checksum byte: 0x12 then 0x34 gives 0x26.
            x ^= byte;
            if (observer_) observer_->BytesMoved(i + 1, n);
        }
        if (HasChecksum(kDirFromSlave, n) && !(silent && stopOnSilence)) {
            ReadStatus readStatus = ReadStatus::Ok;
            const std::uint8_t sum = GetByte(readStatus);
            failed = failed || readStatus != ReadStatus::Ok || sum != x;
        }
        if (failed) status_ = kStatusFailure;
    } else if (direction == kDirToSlave) {
        // A line that takes no more (the unit stopped reading) fails the block at once: waiting
        // out every byte of a long block would hold the operator up for minutes.
        for (std::uint32_t i = 0; i < n && !refused_; ++i) {
            PutByte(data[i]);
            if (observer_) observer_->BytesMoved(i + 1, n);
        }
        if (HasChecksum(kDirToSlave, n) && !refused_) PutByte(Checksum(data, n));
        if (refused_) {
            status_ = kStatusFailure;
            return status_;
        }
        std::int32_t secondWait = 0;
        // The slave answers again once it has the block, and this status replaces the first as the
        // result.
        status_ = AwaitStatus(secondWait);
    }
    return status_;
}

}  // namespace sork
