// Dialog bases that turn the notifications of fields into calls of their own operations.
#pragma once

#include <cstdint>

#include "dispatcher/widgets/FieldCommands.h"
#include "tui/Dialog.h"

namespace kordo {

class TFieldDialog : public tui::TDialog {
public:
    TFieldDialog(const tui::TRect& bounds, const char* title);

    // A field with this id has run its action.
    virtual void fieldChanged(int id);
    // The dialog is about to end with OK.
    virtual void applyChanges();

    void handleEvent(tui::TEvent& event) override;
    bool valid(std::uint16_t command) override;
};

// A field dialog that ends as OK on Esc and the close icon and moves the focus with the arrow
// keys: Up and Down to views in the same left column, Left and Right to views on the same top
// row, the first match in walking order.
class TGridDialog : public TFieldDialog {
public:
    TGridDialog(const tui::TRect& bounds, const char* title);
    void handleEvent(tui::TEvent& event) override;

private:
    // Selects the first view in the wanted direction of the key; false when there is none.
    bool moveFocus(std::uint16_t keyCode);
};

}  // namespace kordo
