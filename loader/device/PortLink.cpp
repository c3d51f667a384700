#include "loader/device/PortLink.h"

#include "protocol/Constants.h"
#include "protocol/Status.h"

namespace zemtab {

PortLink::PortLink(Apply apply, TrafficSink traffic)
    : apply_(std::move(apply)), traffic_(std::move(traffic)) {}

void PortLink::OpenLink() {
    if (apply_) apply_(channel_, master_);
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
