// The "Environment" dialog: display mode, colours, shadows, COM port and the report switch. Every
// change takes effect at once; the dialog always ends as OK.
#pragma once

#include "dispatcher/widgets/Field.h"
#include "dispatcher/widgets/FieldDialog.h"

namespace tui {
class TColorGroup;
}

namespace kordo {

// Field ids of the dialog.
enum : int { fidCommunication = 0, fidDisplay = 1, fidColors = 2, fidShadow = 3 };

class TEnvDialog : public TGridDialog {
public:
    TEnvDialog();
    void fieldChanged(int id) override;

    TChoiceField* communication;
    TChoiceField* display;
    TToggleField* exchangeWindow;  // "Окно  Сорк": shown, read by nothing
    TToggleField* report;          // "Отчет Сорк"
    TField* colors;
    TField* shadow;
};

// The colour groups of the "Colors..." dialog; the caller owns the chain.
tui::TColorGroup* EnvironmentColorGroups();

// Runs the Environment dialog on the desktop, then writes "kordo.env".
void RunEnvironment();

}  // namespace kordo
