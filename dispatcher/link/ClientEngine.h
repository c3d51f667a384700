// kordo's master engine: the master exchange of protocol/SorkClient with kordo's command table,
// waiting for a status byte in clock ticks and reading a data block from the slave to its end
// even after a byte did not come (the exchange window logs a 0 for each missing byte).
#pragma once

#include <cstdint>

#include "protocol/Bytes.h"
#include "protocol/Channel.h"
#include "protocol/SorkClient.h"

namespace kordo {

namespace detail {
// Holds the answer buffer, so that it exists before the engine that fills it.
struct AnswerBuffer {
    sork::Bytes answerData_;
};
}  // namespace detail

class ClientEngine : private detail::AnswerBuffer, public sork::SORK_CLNT {
public:
    // channel is not owned. The status wait is timeoutMs counted in whole clock ticks (500 ms
    // is 9 ticks).
    ClientEngine(sork::ByteChannel& channel, std::int32_t timeoutMs);

    // The data of the last answer from the slave.
    const sork::Bytes& Answer() const { return answerData_; }

protected:
    // Polls ByteReady until a byte waits or the tick deadline has passed; the byte is then read
    // with GetByte, and a line error gives status 6.
    int AwaitStatus(std::int32_t& waitedMs) override;
    bool ReadOnAfterSilence() const override { return true; }
};

}  // namespace kordo
