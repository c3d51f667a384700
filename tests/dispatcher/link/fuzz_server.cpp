// kordo's slave engine against a master that sends anything: the fuzz input is the line from the
// master, its first bytes choose how the emulated system stands and whether data requests take
// a block to the slave. Every request must end having read no more than its command's bytes and
// having answered no more than its command allows.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "dispatcher/link/DeviceModel.h"
#include "dispatcher/link/SorkServer.h"
#include "protocol/Channel.h"
#include "protocol/Commands.h"
#include "protocol/Constants.h"
#include "protocol/Status.h"
#include "tests/support/FuzzLine.h"

namespace {

using kit::test::FuzzLine;

// The emulated system behind the engine; data requests may be moved to a block to the slave.
class FuzzServer final : public kordo::SORK_SRVR {
public:
    FuzzServer(sork::ByteChannel& line, bool toSlave, std::uint8_t length)
        : kordo::SORK_SRVR(line), toSlave_(toSlave), length_(length) {}

    bool Accept(const sork::CMD_ENTRY& descriptor, std::uint8_t& length,
                std::uint8_t& direction) override {
        if (descriptor.cls != sork::kClassData) return false;
        if (toSlave_) {
            direction = sork::kDirToSlave;
            length = length_;
        }
        return true;
    }
    int Answer(const sork::CMD_ENTRY& descriptor, std::uint8_t address,
               sork::Bytes& data) override {
        return model.Answer(descriptor.code, address, std::span<std::uint8_t>(data));
    }

    kordo::TDeviceModel model;

private:
    bool toSlave_;
    std::uint8_t length_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const bool toSlave = (data[0] & 0x01) != 0;
    const std::uint8_t length = data[1] & 0x1F;
    FuzzLine line(data + 3, size - 3);
    FuzzServer server(line, toSlave, length);
    server.model.state = data[2];
    for (int c = 0; c < kordo::kChannels; ++c)
        server.model.config[static_cast<std::size_t>(c)] =
            static_cast<std::uint16_t>(data[2] * (c + 1));
    server.model.Evaluate();

    const sork::CMD_TABLE& table = sork::KordoCommands();
    while (line.ByteReady()) {
        const std::uint8_t command = data[3 + (size - 3 - line.Left())];
        const std::size_t leftBefore = line.Left();
        line.read = 0;
        line.written = 0;
        server.HandleRequest();
        if (line.Left() >= leftBefore) std::abort();  // no progress

        const sork::CMD_ENTRY& d = *table.Decode(command).descriptor;
        std::size_t mostRead = 1;
        std::size_t mostWritten = 1;
        if (command != 0xFE && d.cls == sork::kClassData) {
            const std::size_t n = toSlave ? length : d.length;
            const std::uint8_t direction = toSlave ? sork::kDirToSlave : d.direction;
            if (direction == sork::kDirToSlave && n > 0) {
                mostRead += n + (n >= 3 ? 1 : 0);
                mostWritten = 2;
            } else if (direction == sork::kDirFromSlave) {
                mostWritten += n + (n >= 2 ? 1 : 0);
            }
        }
        if (line.read > mostRead || line.written > mostWritten) std::abort();
        if (line.written == 0) std::abort();  // every request gets a status
    }
    return 0;
}
