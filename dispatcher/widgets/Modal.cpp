/*
 * Converts a view's position to desktop coordinates by way of global ones, keeping its size.
 */
#include "dispatcher/widgets/Modal.h"

namespace kordo {

tui::TRect DesktopRect(const tui::TView* view) {
    const tui::TPoint global = view->makeGlobal({0, 0});
    const tui::TPoint at = tui::TProgram::deskTop->makeLocal(global);
    return tui::TRect(at, at + view->size);
}

}  // namespace kordo
