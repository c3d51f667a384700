// The transaction entry every device operation goes through: the traffic window's in the
// program, a port and a master engine without a window in zemtab-cli and the tests.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "protocol/Bytes.h"
#include "protocol/KMaster.h"
#include "protocol/Pci.h"

namespace zemtab {

// Transaction modes.
constexpr int kModePlain = 0;  // a request that receives length bytes (none for 0)
constexpr int kModeBlock = 1;  // a block transfer in the given direction

class LINK {
public:
    virtual ~LINK() = default;

    // Applies the stored link settings, which opens the port.
    virtual void OpenLink() = 0;
    virtual void CloseLink() = 0;
    // One transaction; false when the link failed. LinkStatus is then 6, else the engine's
    // status.
    virtual bool Transaction(int mode, std::uint8_t direction, std::uint32_t length,
                             const std::uint8_t* data, std::uint8_t address, std::uint8_t code) = 0;
    virtual int LinkStatus() const = 0;
    // The bytes the last transaction received.
    virtual const sork::Bytes& AnswerData() const = 0;
};

// A serial port channel and the loader's master engine. Each transaction's traffic text (empty
// while tracing is off) goes to the traffic sink, as the traffic window adds it to its memo.
class PORT_LINK final : public LINK {
public:
    // apply configures the channel and sets the engine up from the stored settings.
    using Apply = std::function<void(sork::PCI&, sork::KMASTER&)>;
    using TrafficSink = std::function<void(const std::string&)>;

    explicit PORT_LINK(Apply apply, TrafficSink traffic = {});

    void OpenLink() override;
    void CloseLink() override;
    bool Transaction(int mode, std::uint8_t direction, std::uint32_t length,
                     const std::uint8_t* data, std::uint8_t address, std::uint8_t code) override;
    int LinkStatus() const override { return status_; }
    const sork::Bytes& AnswerData() const override { return master_.Answer(); }

    sork::PCI& Channel() { return channel_; }
    sork::KMASTER& Master() { return master_; }

private:
    Apply apply_;
    TrafficSink traffic_;
    sork::PCI channel_;
    sork::KMASTER master_{&channel_, 500};
    int status_ = 0;
};

}  // namespace zemtab
