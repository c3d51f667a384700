/*
 * Builds a small dialog from option bits, runs it modally and returns the command that closed it.
 * messageBox only works out a centred rectangle; messageBoxRect does the rest, with the low two
 * bits choosing the title and the higher flags the buttons.
 */
#include "tui/MsgBox.h"

#include <array>
#include <vector>

#include "tui/Button.h"
#include "tui/DeskTop.h"
#include "tui/Dialog.h"
#include "tui/Program.h"
#include "tui/StaticText.h"

namespace tui {

namespace {

constexpr std::array<const char*, 4> titles = {"Warning", "Error", "Information", "Confirm"};

struct ButtonKind {
    ushort flag;
    const char* name;
    ushort command;
};
// The order here is the order of the buttons from left to right.
constexpr std::array<ButtonKind, 4> buttonKinds = {{
    {mfYesButton, "~Y~es", cmYes},
    {mfNoButton, "~N~o", cmNo},
    {mfOKButton, "O~K~", cmOK},
    {mfCancelButton, "Cancel", cmCancel},
}};

}  // namespace

ushort messageBoxRect(const TRect& r, std::string_view msg, ushort aOptions) {
    if (TProgram::application == nullptr) return cmCancel;
    auto* dialog = new TDialog(r, titles[aOptions & 0x3]);
    dialog->insert(new TStaticText(TRect(3, 2, dialog->size.x - 2, dialog->size.y - 3), msg));
    std::vector<TButton*> buttons;
    // Starting at -2 cancels the gap after the last button. Three buttons of width 10 give 34, so
    // in a dialog 40 wide they start at 3, 15 and 27.
    int x = -2;
    for (const ButtonKind& k : buttonKinds) {
        if (!(aOptions & k.flag)) continue;
        buttons.push_back(new TButton(TRect(0, 0, 10, 2), k.name, k.command, bfNormal));
        x += buttons.back()->size.x + 2;
    }
    x = (dialog->size.x - x) >> 1;
    for (TButton* b : buttons) {
        b->origin = {x, dialog->size.y - 3};
        dialog->insert(b);
        x += b->size.x + 2;
    }
    dialog->selectNext(false);
    TGroup* host = TProgram::deskTop != nullptr ? static_cast<TGroup*>(TProgram::deskTop)
                                                : static_cast<TGroup*>(TProgram::application);
    const ushort code = host->execView(dialog);
    delete dialog;
    return code;
}

ushort messageBox(std::string_view msg, ushort aOptions) {
    TRect r(0, 0, 40, 9);
    const TView* host = TProgram::deskTop != nullptr ? static_cast<const TView*>(TProgram::deskTop)
                                                     : TProgram::application;
    // On a desktop of 80 by 23 the box moves to (20, 7).
    if (host != nullptr) r.move((host->size.x - r.b.x) / 2, (host->size.y - r.b.y) / 2);
    return messageBoxRect(r, msg, aOptions);
}

}  // namespace tui
