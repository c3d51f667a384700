#include "dispatcher/link/DeviceEmulator.h"

namespace kordo {

TDeviceEmulator::TDeviceEmulator(int port, const std::string& devicePath)
    : TSlaveExchange(port, devicePath) {}

bool TDeviceEmulator::Accept(const sork::CMD_ENTRY& descriptor, std::uint8_t&, std::uint8_t&) {
    return descriptor.cls == sork::kClassData;
}

int TDeviceEmulator::Answer(const sork::CMD_ENTRY& descriptor, std::uint8_t address,
                            sork::Bytes& data) {
    return model.Answer(descriptor.code, address, data);
}

}  // namespace kordo
