#include "loader/device/Link.h"

#include "protocol/Constants.h"
#include "protocol/Status.h"

namespace zemtab {

PORT_LINK::PORT_LINK(Apply apply, TrafficSink traffic)
    : apply_(std::move(apply)), traffic_(std::move(traffic)) {}

void PORT_LINK::OpenLink() {
    if (apply_) apply_(channel_, master_);
}

void PORT_LINK::CloseLink() {
    channel_.Close();
}

bool PORT_LINK::Transaction(int mode, std::uint8_t direction, std::uint32_t length,
                            const std::uint8_t* data, std::uint8_t address, std::uint8_t code) {
    bool ok = false;
    if (mode == kModePlain)
        ok = master_.Request(code, address, data, length, sork::kDirFromSlave);
    else if (mode == kModeBlock)
        ok = master_.BlockTransfer(code, address, data, length, direction);
    status_ = ok ? master_.GetStatus() : sork::kStatusFailure;
    if (traffic_) traffic_(master_.Traffic());
    return ok;
}

}  // namespace zemtab
