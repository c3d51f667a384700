// TClientExchange: the exchange window with kordo's master engine on its UART. Every byte sent
// goes into the request log and every byte received (a 0 for a byte that timed out) into the
// answer log; each exchange is shown when it ends.
#pragma once

#include <cstdint>
#include <string>

#include "dispatcher/link/ClientEngine.h"
#include "dispatcher/link/ExchangeWindow.h"

namespace kordo {

class TClientExchange : public TExchangeWindow, public ClientEngine {
public:
    // timeoutMs is the status wait (500 ms).
    TClientExchange(int port, std::int32_t timeoutMs, const std::string& devicePath = {});

    int Transact(std::uint8_t code, std::uint8_t address, const std::uint8_t* data, std::uint32_t n,
                 std::uint8_t direction) override;
    void PutByte(std::uint8_t byte) override;
    std::uint8_t GetByte(sork::ReadStatus& readStatus) override;
};

}  // namespace kordo
