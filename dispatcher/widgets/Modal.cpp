#include "dispatcher/widgets/Modal.h"

namespace kordo {

tui::TRect DesktopRect(const tui::TView* view) {
    const tui::TPoint global = view->makeGlobal({0, 0});
    const tui::TPoint at = tui::TProgram::deskTop->makeLocal(global);
    return tui::TRect(at, at + view->size);
}

tui::ushort WindowGrowMode(const tui::TView* view) {
    const tui::TView* window = view;
    while (window != nullptr && window->owner != tui::TProgram::deskTop) window = window->owner;
    return window != nullptr ? window->growMode : 0;
}

}  // namespace kordo
