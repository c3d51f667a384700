// The slave side of one Сорк exchange over a byte channel: what every slave on the line does the
// same way, the simulated unit and kordo's server alike. The slave reads a command byte, answers a
// status byte, and then moves the data block the command has with the checksum rules of the line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "protocol/Channel.h"

namespace sork {

class SlaveLink {
public:
    explicit SlaveLink(ByteChannel& channel) : channel_(&channel) {}

    // Waits up to waitMs for a command byte. Returns Ok with the byte, Nothing when none came,
    // or Error when it arrived with a line error; status 6 has then been answered, as a
    // slave that failed to read the command does.
    ReadStatus ReadCommand(std::uint8_t& byte, int waitMs);

    bool SendStatus(std::uint8_t status);
    // Direction 1: the data bytes, then their checksum when the block has one (2 bytes or more).
    // A non-zero checksumXor spoils the checksum (a simulated fault only).
    bool SendData(const std::uint8_t* data, std::size_t n, std::uint8_t checksumXor = 0);
    // Direction 2: n data bytes and, from 3 bytes on, the checksum. False when a byte did not come
    // in the channel's byte time-out, came with a line error, or the checksum does not match; the
    // slave then sends nothing more for this exchange.
    bool ReceiveData(std::uint8_t* data, std::size_t n);

    // The rest of an exchange once its command has been taken: a block to the slave (direction
    // 2, n > 0) is received after status 0; then the status answer() gives is sent and, when it
    // is 0, a block from the slave (direction 1, n > 0) follows from data. Any other direction
    // or length moves no data. False when the master's block failed: nothing more was sent.
    bool AnswerExchange(std::uint8_t direction, std::uint8_t* data, std::size_t n,
                        const std::function<std::uint8_t()>& answer, std::uint8_t checksumXor = 0);

    ByteChannel& Channel() { return *channel_; }

private:
    ByteChannel* channel_;
};

}  // namespace sork
