#include "dispatcher/link/ClientExchange.h"

#include "protocol/Status.h"

namespace kordo {

TClientExchange::TClientExchange(int port, std::int32_t timeoutMs, const std::string& devicePath)
    : TExchangeWindow(port, devicePath), ClientEngine(Line(), timeoutMs) {}

int TClientExchange::Transact(std::uint8_t code, std::uint8_t address, const std::uint8_t* data,
                              std::uint32_t n, std::uint8_t direction) {
    // Without a line nothing goes out: the exchange fails and the status row keeps naming the
    // port and why, rather than an exchange that never was. A device that has come since (an
    // adapter plugged in) is opened here.
    if (!Line().IsOpen()) Line().InitPort();
    if (!Line().IsOpen()) {
        ShowLineGone();
        return sork::kStatusFailure;
    }
    const int status = ClientEngine::Transact(code, address, data, n, direction);
    ShowExchange(status);
    return status;
}

void TClientExchange::PutByte(std::uint8_t byte) {
    ClientEngine::PutByte(byte);
    requestLog.Append(byte);
}

std::uint8_t TClientExchange::GetByte(sork::ReadStatus& readStatus) {
    const std::uint8_t byte = ClientEngine::GetByte(readStatus);
    answerLog.Append(byte);
    return byte;
}

}  // namespace kordo
