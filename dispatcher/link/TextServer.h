// kordo's server without a screen: the server engine and the device model on a line, each
// exchange written out as sork.rep records it, and the counts of a run for its summary.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "dispatcher/link/ByteLog.h"
#include "dispatcher/link/DeviceModel.h"
#include "dispatcher/link/SorkServer.h"

namespace kordo {

class TextServer final : public SORK_SRVR {
public:
    // Answers from model on line (neither owned), writing each exchange's record to out.
    TextServer(sork::ByteChannel& line, const TDeviceModel& model, std::FILE* out);

    // One request, then its record; false once a record could not be written (the reader of
    // the output has gone, the disk is full), with errno set.
    bool Serve();

    void PutByte(std::uint8_t byte) override;
    std::uint8_t GetByte(RecvError& flags) override;
    bool Accept(const sork::CMD_ENTRY& descriptor, std::uint8_t& length,
                std::uint8_t& direction) override;
    int Answer(const sork::CMD_ENTRY& descriptor, std::uint8_t address, sork::Bytes& data) override;

    // What the run did, in a few lines: exchanges, bytes each way, and the statuses sent.
    std::string Summary() const;

    std::uint32_t Exchanges() const { return exchanges_; }

private:
    const TDeviceModel& model_;
    std::FILE* out_;
    TByteLog request_;
    TByteLog answer_;
    std::uint32_t exchanges_ = 0;
    std::uint64_t received_ = 0;
    std::uint64_t sent_ = 0;
    std::array<std::uint32_t, 256> statuses_{};  // exchanges by the status sent
};

}  // namespace kordo
