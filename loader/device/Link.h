// The transaction entry every device operation goes through: the traffic window's in the
// program, a port and a master engine without a window (PortLink) in zemtab-cli and the tests.
#pragma once

#include <cstdint>
#include <string>

#include "protocol/Bytes.h"

namespace zemtab {

enum class LinkMode {
    Plain,  // a request that receives length bytes (none for 0)
    Block,  // a block transfer in the given direction
};

class Link {
public:
    virtual ~Link() = default;

    // Applies the stored link settings, which opens the port.
    virtual void OpenLink() = 0;
    virtual void CloseLink() = 0;
    // One transaction, its arguments in the master engine's order; false when the link failed.
    // LinkStatus is then 6, else the engine's status.
    virtual bool Transaction(LinkMode mode, std::uint8_t code, std::uint8_t address,
                             const std::uint8_t* data, std::uint32_t length,
                             std::uint8_t direction) = 0;
    virtual int LinkStatus() const = 0;
    // The bytes the last transaction received.
    virtual const sork::Bytes& AnswerData() const = 0;

    // The operator's stop, from any thread: the transaction under way fails after the byte on
    // the line (a block transfer sends its abort, as on any failure), and so does every later
    // one, until the next OpenLink.
    virtual void Stop() {}
    virtual bool Stopped() const { return false; }
    // Why the port could not be opened, for the operator: the device and the system's reason
    // ("/dev/ttyS1: нет такого устройства"); empty while the port is open or was never tried.
    virtual std::string PortFailure() const { return {}; }
    // How the operator knows the line: the device ("/dev/ttyUSB0") or a network server's
    // "HOST:PORT"; empty where the link has none.
    virtual std::string LineName() const { return {}; }
};

}  // namespace zemtab
