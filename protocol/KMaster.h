// KMASTER: the loader's master engine. Owns a SORK_CLNT and the answer buffer, builds the traffic
// text and runs the block transfer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "protocol/Bytes.h"
#include "protocol/SorkClient.h"

namespace sork {

// How long a block transfer stopped by the operator waits for the answer to its abort.
constexpr std::int32_t kStopAbortWaitMs = 100;

class KMASTER {
public:
    KMASTER(ByteChannel* channel, std::int32_t timeoutMs);

    void Setup(ByteChannel* channel, std::int32_t timeoutMs, bool tracing);
    // Status of the last operation: the engine's status, or 6 after an operation that failed.
    int GetStatus() const;

    // Clears the traffic text, then Exchange.
    bool Request(std::uint8_t code, std::uint8_t address, const std::uint8_t* data, std::uint32_t n,
                 std::uint8_t direction);
    // One Transact; when tracing, its record is appended to the traffic text. False on status 6.
    bool Exchange(std::uint8_t code, std::uint8_t address, const std::uint8_t* data,
                  std::uint32_t n, std::uint8_t direction);
    // The handshake-protected transfer of n bytes in direction (1 from the unit, 2 to it). On a
    // failed step sends the abort command and returns false. Once stopped, the abort still goes
    // out, and its answer is waited for kStopAbortWaitMs at most.
    bool BlockTransfer(std::uint8_t code, std::uint8_t address, const std::uint8_t* data,
                       std::uint32_t n, std::uint8_t direction);

    const Bytes& Answer() const { return answer_; }
    const std::string& Traffic() const { return traffic_; }
    std::int32_t Timeout() const { return timeout_; }
    SORK_CLNT& Engine() { return *engine_; }

    // Told of the bytes moved of a request's data or of a block transfer's block (not of its
    // handshake); not owned, null for none.
    void SetObserver(TransferObserver* observer) { observer_ = observer; }
    // The operator's stop (SORK_CLNT::SetStop): the exchange under way fails after the byte in
    // flight, and so does every later Request and BlockTransfer, without a byte sent, while it
    // stays set. Not owned; null for none.
    void SetStop(const std::atomic<bool>* stop);

private:
    bool Abort();
    // Exchange with the observer told of its data bytes.
    bool ObservedExchange(std::uint8_t code, std::uint8_t address, const std::uint8_t* data,
                          std::uint32_t n, std::uint8_t direction);

    Bytes answer_;
    std::unique_ptr<SORK_CLNT> engine_;
    bool tracing_ = false;
    bool failed_ = false;
    TransferObserver* observer_ = nullptr;
    const std::atomic<bool>* stop_ = nullptr;
    std::string traffic_;
    std::int32_t timeout_;
};

// The traffic record of the engine's last exchange: "#", the status wait in ms, " >" and the bytes
// sent, " <" and the bytes received, each byte as "%2x ".
std::string TrafficRecord(const SORK_CLNT& engine);

}  // namespace sork
