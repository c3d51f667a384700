/*
 * Waits for the slave's status byte by polling the line, with a tick timer as the limit and a
 * steady clock for the time reported back.
 */
#include "dispatcher/link/ClientEngine.h"

#include <chrono>
#include <thread>

#include "dispatcher/widgets/TickTask.h"
#include "protocol/Commands.h"
#include "protocol/Status.h"

namespace kordo {

namespace {

// How long the status wait leaves the line between two looks.
constexpr auto kPollPause = std::chrono::milliseconds(1);

std::int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

ClientEngine::ClientEngine(sork::ByteChannel& channel, std::int32_t timeoutMs)
    : sork::SORK_CLNT(&channel, &answerData_, timeoutMs, sork::KordoCommands()) {}

int ClientEngine::AwaitStatus(std::int32_t& waitedMs) {
    const std::int64_t start = nowMs();
    const TTickTimer timer(Timeout());
    // This value stays when no byte comes in time and when reading the byte fails.
    int status = sork::kStatusFailure;
    for (;;) {
        // The line is looked at before the timer, so a byte that came during the last pause is
        // still read after the deadline.
        if (ByteReady()) {
            sork::ReadStatus readStatus = sork::ReadStatus::Ok;
            const std::uint8_t byte = GetByte(readStatus);
            if (readStatus == sork::ReadStatus::Ok) status = byte;
            break;
        }
        if (!timer.running()) break;
        std::this_thread::sleep_for(kPollPause);
    }
    waitedMs = static_cast<std::int32_t>(nowMs() - start);
    return status;
}

}  // namespace kordo
