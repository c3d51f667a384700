// SORK_SRVR: kordo's slave side of the Сорк protocol. It reads one command byte, decodes it with
// kordo's command table, lets the derived class accept it, moves the data block in the direction
// the table gives with the checksum rules every slave shares (protocol/Slave), and sends the
// status. What an answer holds is the derived class's: Accept and Answer.
#pragma once

#include <cstdint>

#include "dispatcher/link/Uart.h"
#include "protocol/Bytes.h"
#include "protocol/Channel.h"
#include "protocol/Commands.h"
#include "protocol/SorkClient.h"

namespace kordo {

class SORK_SRVR : public sork::SORK {
public:
    // Runs over channel (kordo's UART, or a test's line), which is not owned; initialises it.
    explicit SORK_SRVR(sork::ByteChannel& channel);
    ~SORK_SRVR() override;
    SORK_SRVR(const SORK_SRVR&) = delete;
    SORK_SRVR& operator=(const SORK_SRVR&) = delete;

    // Reads and answers one request; called when ByteReady is true.
    virtual void HandleRequest();
    // Sends one byte.
    virtual void PutByte(std::uint8_t byte);
    // Receives one byte; flags are None, or TimedOut or LineError (dispatcher/link/Uart.h).
    virtual std::uint8_t GetByte(RecvError& flags);
    // True when a received byte is waiting.
    virtual bool ByteReady();
    // The status of the request (only its low byte is sent); fills data, already sized to the
    // exchange's length, for a block from the slave, and finds the received block there for a
    // block to the slave.
    virtual int Answer(const sork::CMD_ENTRY& descriptor, std::uint8_t address,
                       sork::Bytes& data) = 0;
    // True when the command is answered; may change the length and the direction the exchange
    // uses.
    virtual bool Accept(const sork::CMD_ENTRY& descriptor, std::uint8_t& length,
                        std::uint8_t& direction) = 0;

    // The status of the request handled last.
    std::uint8_t Status() const { return status_; }
    sork::ByteChannel& Channel() { return *channel_; }

private:
    sork::ByteChannel* channel_;
    std::uint8_t status_ = 0;
};

}  // namespace kordo
