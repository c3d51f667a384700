/*
 * The engine's bytes pass through these overrides into the logs that ShowExchange resets.
 */
#include "dispatcher/link/SlaveExchange.h"

namespace kordo {

// The window base comes first: its UART must exist before the engine purges it.
TSlaveExchange::TSlaveExchange(int port, const std::string& devicePath)
    : TExchangeWindow(port, devicePath), SORK_SRVR(Line()) {}

void TSlaveExchange::HandleRequest() {
    SORK_SRVR::HandleRequest();
    ShowExchange(0);
}

void TSlaveExchange::PutByte(std::uint8_t byte) {
    SORK_SRVR::PutByte(byte);
    answerLog.Append(byte);
}

std::uint8_t TSlaveExchange::GetByte(RecvError& errorFlags) {
    const std::uint8_t byte = SORK_SRVR::GetByte(errorFlags);
    // A timed-out read is logged too, as 0.
    requestLog.Append(byte);
    return byte;
}

}  // namespace kordo
