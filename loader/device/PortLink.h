// A Link over a serial port channel and the loader's master engine, for zemtab-cli and the tests.
#pragma once

#include <atomic>
#include <functional>
#include <string>

#include "loader/device/Link.h"
#include "protocol/KMaster.h"
#include "protocol/Pci.h"

namespace zemtab {

// Each transaction's traffic text (empty while tracing is off) goes to the traffic sink, as the
// traffic window adds it to its memo.
class PortLink final : public Link {
public:
    // apply configures the channel and sets the engine up from the stored settings.
    using Apply = std::function<void(sork::PCI&, sork::KMASTER&)>;
    using TrafficSink = std::function<void(const std::string&)>;

    explicit PortLink(Apply apply, TrafficSink traffic = {});

    void OpenLink() override;
    void CloseLink() override;
    bool Transaction(LinkMode mode, std::uint8_t code, std::uint8_t address,
                     const std::uint8_t* data, std::uint32_t length,
                     std::uint8_t direction) override;
    int LinkStatus() const override { return status_; }
    const sork::Bytes& AnswerData() const override { return master_.Answer(); }
    void Stop() override { stop_.store(true); }
    bool Stopped() const override { return stop_.load(); }
    std::string PortFailure() const override;
    std::string LineName() const override;

    sork::PCI& Channel() { return channel_; }
    sork::KMASTER& Master() { return master_; }

private:
    Apply apply_;
    TrafficSink traffic_;
    sork::PCI channel_;
    sork::KMASTER master_{&channel_, 500};
    std::atomic<bool> stop_{false};
    int status_ = 0;
};

}  // namespace zemtab
