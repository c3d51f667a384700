// Small pieces the client and server windows share.
#pragma once

#include "dispatcher/widgets/HCollection.h"
#include "tui/Rect.h"

namespace kordo {

// The channel numbers "1" to "16" with the values 0 to 15.
const THCollection& ChannelNumberList();

// The desktop's extent (80 x 23 before there is a desktop).
tui::TRect DesktopExtent();

}  // namespace kordo
