// TDeviceEmulator: kordo's server, which answers data requests in place of a level-gauge system
// from the model the operator edits.
#pragma once

#include <cstdint>
#include <string>

#include "dispatcher/link/DeviceModel.h"
#include "dispatcher/link/SlaveExchange.h"

namespace kordo {

class TDeviceEmulator : public TSlaveExchange {
    TDeviceModel own_;  // the model when none is given

public:
    // port 0 to 3 is COM1 to COM4; a non-empty devicePath is opened in its place. Answers from a
    // model of its own, the initial one.
    explicit TDeviceEmulator(int port, const std::string& devicePath = {});
    // Answers from aModel, which the caller keeps: the operator's model outlives the window.
    TDeviceEmulator(int port, TDeviceModel& aModel, const std::string& devicePath = {});

    // Exactly the data requests (class 2) are answered, with the table's length and direction.
    bool Accept(const sork::CMD_ENTRY& descriptor, std::uint8_t& length,
                std::uint8_t& direction) override;
    // The model's answer for the command and the address.
    int Answer(const sork::CMD_ENTRY& descriptor, std::uint8_t address, sork::Bytes& data) override;

    TDeviceModel& model;
};

}  // namespace kordo
