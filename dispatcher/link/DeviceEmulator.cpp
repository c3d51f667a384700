#include "dispatcher/link/DeviceEmulator.h"

namespace kordo {

TDeviceEmulator::TDeviceEmulator(int port, const std::string& devicePath)
    : TSlaveExchange(port, devicePath), model(own_) {}

TDeviceEmulator::TDeviceEmulator(int port, TDeviceModel& aModel, const std::string& devicePath)
    : TSlaveExchange(port, devicePath), model(aModel) {}

bool TDeviceEmulator::Accept(const sork::CMD_ENTRY& descriptor, std::uint8_t&, std::uint8_t&) {
    return TDeviceModel::Accepts(descriptor);
}

int TDeviceEmulator::Answer(const sork::CMD_ENTRY& descriptor, std::uint8_t address,
                            sork::Bytes& data) {
    return model.Answer(descriptor.code, address, data);
}

}  // namespace kordo
