#include "loader/device/PortLink.h"

#include "loader/data/Text1251.h"
#include "protocol/Constants.h"
#include "protocol/NetLine.h"
#include "protocol/Status.h"

namespace zemtab {

PortLink::PortLink(Apply apply, TrafficSink traffic)
    : apply_(std::move(apply)), traffic_(std::move(traffic)) {
    master_.SetStop(&stop_);
}

void PortLink::OpenLink() {
    stop_.store(false);
    if (apply_) apply_(channel_, master_);
}

std::string PortLink::PortFailure() const {
    if (channel_.IsOpen() || channel_.OpenFailure().empty()) return {};
    // A network line is named by its server's HOST:PORT.
    return PrintableText(sork::LineName(channel_.DevicePath())) + ": " + channel_.OpenFailure();
}

std::string PortLink::LineName() const {
    return PrintableText(sork::LineName(channel_.DevicePath()));
}

void PortLink::CloseLink() {
    channel_.Close();
}

bool PortLink::Transaction(LinkMode mode, std::uint8_t code, std::uint8_t address,
                           const std::uint8_t* data, std::uint32_t length, std::uint8_t direction) {
    bool ok = false;
    if (mode == LinkMode::Plain)
        ok = master_.Request(code, address, data, length, sork::kDirFromSlave);
    else
        ok = master_.BlockTransfer(code, address, data, length, direction);
    status_ = ok ? master_.GetStatus() : sork::kStatusFailure;
    if (traffic_) traffic_(master_.Traffic());
    return ok;
}

}  // namespace zemtab
