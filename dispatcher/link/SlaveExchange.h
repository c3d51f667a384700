// TSlaveExchange: the exchange window with kordo's slave engine on its UART. Bytes received go
// into the request log and bytes sent into the answer log; each request is shown when it has been
// handled. What is answered is the derived class's (Accept and Answer).
#pragma once

#include <cstdint>
#include <string>

#include "dispatcher/link/ExchangeWindow.h"
#include "dispatcher/link/SorkServer.h"

namespace kordo {

class TSlaveExchange : public TExchangeWindow, public SORK_SRVR {
public:
    explicit TSlaveExchange(int port, const std::string& devicePath = {});

    void HandleRequest() override;
    void PutByte(std::uint8_t byte) override;
    std::uint8_t GetByte(RecvError& flags) override;
};

}  // namespace kordo
