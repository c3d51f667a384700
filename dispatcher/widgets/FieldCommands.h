// Commands by which fields and popups talk to their dialog; the info pointer of the command event
// carries the sender.
#pragma once

#include <cstdint>

namespace kordo {

enum : std::uint16_t {
    cmFieldChanged = 101,  // a field with an id has run its action
    cmFieldAccept = 102,   // the operator accepted a popup's content
};

}  // namespace kordo
