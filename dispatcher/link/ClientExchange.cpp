#include "dispatcher/link/ClientExchange.h"

namespace kordo {

TClientExchange::TClientExchange(int port, std::int32_t timeoutMs, const std::string& devicePath)
    : TExchangeWindow(port, devicePath), ClientEngine(Line(), timeoutMs) {}

int TClientExchange::Transact(std::uint8_t code, std::uint8_t address, const std::uint8_t* data,
                              std::uint32_t n, std::uint8_t direction) {
    const int status = ClientEngine::Transact(code, address, data, n, direction);
    ShowExchange(status);
    return status;
}

void TClientExchange::PutByte(std::uint8_t byte) {
    ClientEngine::PutByte(byte);
    requestLog.Append(byte);
}

std::uint8_t TClientExchange::GetByte(int& readStatus) {
    const std::uint8_t byte = ClientEngine::GetByte(readStatus);
    answerLog.Append(byte);
    return byte;
}

}  // namespace kordo
