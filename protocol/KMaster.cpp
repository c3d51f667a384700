/*
 * Runs single exchanges through the owned engine and builds the block transfer out of them.
 * Request and BlockTransfer both clear the traffic text, refuse to start when stopped, and move
 * their data through ObservedExchange, which wraps Exchange. BlockTransfer goes through handshake,
 * header and block in that order, and a step that fails ends in Abort. The outcome is kept in
 * failed_, apart from the engine's status, because the abort is an exchange of its own and
 * replaces that status.
 */
#include "protocol/KMaster.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "protocol/Constants.h"
#include "protocol/Encodings.h"
#include "protocol/Status.h"

namespace sork {

namespace {

// A value below 0x10 is padded with a blank, not a zero: 0x05 gives " 5 " and 0xA0 gives "a0 ".
void AppendBytes(std::string& out, const Bytes& bytes) {
    for (std::uint8_t b : bytes) {
        char text[8];
        std::snprintf(text, sizeof text, "%2x ", b);
        out += text;
    }
}

}  // namespace

// With a wait of 12, bytes 05 A0 sent and 06 received, the record is "#12 > 5 a0  < 6 ". Nothing
// ends a record, so those of a block transfer run on in one text.
std::string TrafficRecord(const SORK_CLNT& engine) {
    std::string out = "#" + std::to_string(engine.StatusWait()) + " >";
    AppendBytes(out, engine.Sent());
    out += " <";
    AppendBytes(out, engine.Received());
    return out;
}

// The engine is given the address of answer_, which is declared before engine_ and so outlives it.
KMASTER::KMASTER(ByteChannel* channel, std::int32_t timeoutMs)
    : engine_(std::make_unique<SORK_CLNT>(channel, &answer_, timeoutMs)), timeout_(timeoutMs) {}

void KMASTER::Setup(ByteChannel* channel, std::int32_t timeoutMs, bool tracing) {
    timeout_ = timeoutMs;
    tracing_ = tracing;
    engine_->Setup(channel, timeoutMs, tracing);
}

int KMASTER::GetStatus() const {
    // failed_ goes first: after an abort that the unit answered, the engine's own status may no
    // longer show a failure.
    return failed_ ? kStatusFailure : engine_->Status();
}

void KMASTER::SetStop(const std::atomic<bool>* stop) {
    stop_ = stop;
    engine_->SetStop(stop);
}

bool KMASTER::Request(std::uint8_t code, std::uint8_t address, const std::uint8_t* data,
                      std::uint32_t n, std::uint8_t direction) {
    traffic_.clear();
    if (engine_->Stopped()) {
        failed_ = true;
        return false;
    }
    return ObservedExchange(code, address, data, n, direction);
}

bool KMASTER::ObservedExchange(std::uint8_t code, std::uint8_t address, const std::uint8_t* data,
                               std::uint32_t n, std::uint8_t direction) {
    engine_->SetObserver(observer_);
    const bool done = Exchange(code, address, data, n, direction);
    // Detached again because handshake, header and abort call Exchange directly and must not count
    // as data.
    engine_->SetObserver(nullptr);
    return done;
}

bool KMASTER::Exchange(std::uint8_t code, std::uint8_t address, const std::uint8_t* data,
                       std::uint32_t n, std::uint8_t direction) {
    const int status = engine_->Transact(code, address, data, n, direction);
    // Recorded before the status is judged, so a failed exchange is in the traffic text too.
    if (tracing_) traffic_ += TrafficRecord(*engine_);
    failed_ = status == kStatusFailure;
    return !failed_;
}

bool KMASTER::Abort() {
    if (engine_->Stopped()) {
        // Stopped by the operator: the unit still learns that the transfer is over, but a unit
        // that has gone silent does not hold the operator up for a whole time-out.
        engine_->SetStop(nullptr);
        // The shorter wait wins: a time-out of 1000 becomes 100, one of 50 stays 50. timeout_
        // itself is unchanged and restores the engine below.
        engine_->Setup(engine_->Channel(), std::min(timeout_, kStopAbortWaitMs), tracing_);
        Exchange(kAbortCommand, 0, nullptr, 0, kDirNone);
        engine_->Setup(engine_->Channel(), timeout_, tracing_);
        engine_->SetStop(stop_);
    } else {
        Exchange(kAbortCommand, 0, nullptr, 0, kDirNone);
    }
    // Set after the exchange, which overwrites failed_ with the abort's own result. The constant
    // false lets callers return Abort() directly.
    failed_ = true;
    return false;
}

bool KMASTER::BlockTransfer(std::uint8_t code, std::uint8_t address, const std::uint8_t* data,
                            std::uint32_t n, std::uint8_t direction) {
    traffic_.clear();
    if (engine_->Stopped()) {
        failed_ = true;
        return false;
    }
    if (n > kMaxBlockLength) {
        // The header carries 16 bits of length: the unit would take a different block.
        answer_.clear();
        failed_ = true;
        return false;
    }

    // Handshake: the unit offers the ready word (twice) or the confirmation word (echoed twice).
    // A step that ends with a status other than 0 and 6 brings no word and ends the transfer with
    // that status.
    if (!Exchange(code, address, nullptr, 2, kDirFromSlave)) return Abort();
    // True here says only that no step failed; GetStatus tells the caller that the block was not
    // moved.
    if (engine_->Status() != kStatusReady) return true;
    const std::uint16_t word = DecodeWord(answer_.data());
    if (word == kReadyWord) {
        if (!Exchange(code, address, nullptr, 2, kDirFromSlave)) return Abort();
        if (engine_->Status() != kStatusReady) return true;
        if (DecodeWord(answer_.data()) != kReadyWord) return Abort();
    } else if (word == kConfirmWord) {
        std::array<std::uint8_t, 2> confirm{};
        EncodeWord(kConfirmWord, confirm.data());
        for (int i = 0; i < 2; ++i) {
            if (!Exchange(code, address, confirm.data(), 2, kDirToSlave)) return Abort();
        }
    } else {
        return Abort();
    }

    // Two words, length then direction: a block of 512 bytes to the unit is announced as 512 and
    // 2.
    std::array<std::uint8_t, 4> header{};
    EncodeWord(static_cast<std::uint16_t>(n), header.data());
    EncodeWord(static_cast<std::uint16_t>(direction), header.data() + 2);
    if (!Exchange(code, address, header.data(), 4, kDirToSlave)) return Abort();
    if (!ObservedExchange(code, address, data, n, direction)) return Abort();
    return true;
}

}  // namespace sork
