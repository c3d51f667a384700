/*
 * Translates the commands of fields and popups into virtual calls and focus moves. A posted
 * cmFieldChanged ends here in fieldChanged(); cmFieldAccept is rewritten to cmOK and passed on,
 * and valid() calls applyChanges() when asked about that command. The grid dialog rewrites cancel
 * to OK before its base sees it, so leaving it that way applies the changes too.
 */
#include "dispatcher/widgets/FieldDialog.h"

#include "dispatcher/widgets/Field.h"
#include "tui/Keys.h"

namespace kordo {

TFieldDialog::TFieldDialog(const tui::TRect& bounds, const char* aTitle)
    : tui::TDialog(bounds, aTitle) {}

void TFieldDialog::fieldChanged(int /*id*/) {}

void TFieldDialog::applyChanges() {}

void TFieldDialog::handleEvent(tui::TEvent& event) {
    if (event.what == tui::evCommand) {
        if (event.message.command == cmFieldChanged) {
            auto* field = static_cast<TField*>(event.message.infoPtr);
            if (field != nullptr) {
                fieldChanged(field->id);
                // Selecting comes last, so the sender ends up with the focus even if
                // fieldChanged() moved it.
                field->select();
            }
            clearEvent(event);
        } else if (event.message.command == cmFieldAccept) {
            event.message.command = tui::cmOK;
        }
    }
    tui::TDialog::handleEvent(event);
}

bool TFieldDialog::valid(std::uint16_t command) {
    if (command == tui::cmOK) applyChanges();
    return true;
}

TGridDialog::TGridDialog(const tui::TRect& bounds, const char* aTitle)
    : TFieldDialog(bounds, aTitle) {}

void TGridDialog::handleEvent(tui::TEvent& event) {
    if (event.what == tui::evCommand && event.message.command == tui::cmCancel) {
        event.message.command = tui::cmOK;
    }
    if (event.what == tui::evKeyDown) {
        const std::uint16_t key = tui::ctrlToArrow(event.keyDown.keyCode);
        if (key == tui::kbUp || key == tui::kbDown || key == tui::kbLeft || key == tui::kbRight) {
            moveFocus(key);
            // Cleared even when moveFocus() found nothing, so an arrow key does not reach the base
            // dialog.
            clearEvent(event);
        }
    }
    TFieldDialog::handleEvent(event);
}

bool TGridDialog::moveFocus(std::uint16_t key) {
    tui::TView* start = current;
    if (start == nullptr) return false;
    const bool forward = key == tui::kbDown || key == tui::kbRight;
    const tui::TPoint from = start->origin;
    // The views form a ring, so the walk ends on coming back to the start.
    for (tui::TView* v = forward ? start->nextView() : start->prevView();
         v != nullptr && v != start; v = forward ? v->nextView() : v->prevView()) {
        if ((v->state & (tui::sfVisible | tui::sfDisabled)) != tui::sfVisible) continue;
        if ((v->options & tui::ofSelectable) == 0) continue;
        const tui::TPoint at = v->origin;
        bool wanted = false;
        switch (key) {
            case tui::kbUp: wanted = at.x == from.x && at.y < from.y; break;
            case tui::kbDown: wanted = at.x == from.x && at.y > from.y; break;
            case tui::kbLeft: wanted = at.y == from.y && at.x < from.x; break;
            default: wanted = at.y == from.y && at.x > from.x; break;
        }
        // From origin (2,5), Down takes a view at (2,7) and passes over one at (30,6).
        if (wanted) {
            v->select();
            return true;
        }
    }
    return false;
}

}  // namespace kordo
