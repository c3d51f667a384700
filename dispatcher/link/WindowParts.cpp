/*
 * Builds the shared channel list on its first use, pairing value i with number i + 1, and gives a
 * fixed rectangle while no desktop exists.
 */
#include "dispatcher/link/WindowParts.h"

#include "tui/DeskTop.h"
#include "tui/Program.h"

namespace kordo {

const THCollection& ChannelNumberList() {
    static THCollection list;
    if (list.empty()) {
        for (int i = 0; i < 16; ++i) list.addNumber(i, i + 1);
    }
    return list;
}

tui::TRect DesktopExtent() {
    if (tui::TProgram::deskTop != nullptr) return tui::TProgram::deskTop->getExtent();
    return tui::TRect(0, 0, 80, 23);
}

}  // namespace kordo
