/*
 * Builds the settings dialog and applies its changes to the program's global settings. A changed
 * field reaches fieldChanged, which sets the channel, switches the screen mode, toggles the shadow
 * or opens the colour dialog. Colours are edited in a copy of the current palette and reach the
 * global one only on OK. RunEnvironment reads the report switch after the dialog has ended, then
 * saves the environment. The code needs a running application with a desktop.
 */
#include "dispatcher/shell/EnvDialog.h"

#include "dispatcher/shell/DispatchApp.h"
#include "dispatcher/shell/Environment.h"
#include "dispatcher/widgets/LayoutGrid.h"
#include "dispatcher/widgets/Modal.h"
#include "tui/Button.h"
#include "tui/ColorDialog.h"
#include "tui/DeskTop.h"
#include "tui/Program.h"
#include "tui/StaticText.h"

namespace kordo {

namespace {

// The values are the display modes themselves, so the chosen value goes to setScreenMode without
// translation.
const THCollection& displayList() {
    static const THCollection list{
        {dmAuto, "Auto"}, {dmBlackWhite, "B/W"}, {dmColor, "Color"}, {dmLapTop, "LapTop"}};
    return list;
}

const THCollection& comList() {
    static const THCollection list{{0, "COM1"}, {1, "COM2"}, {2, "COM3"}, {3, "COM4"}};
    return list;
}

struct ColorItemDef {
    const char* name;
    // Counts from 1, as TPalette does: index 32 edits byte 31 of the TAppPalette.
    tui::uchar index;
};
struct ColorGroupDef {
    const char* name;
    // The list only refers to its items. They live as long as colorGroupDefs because it is
    // initialised in place at namespace scope; a definition built inside a function and copied out
    // would refer to items that are gone.
    std::initializer_list<ColorItemDef> items;
};

// Each item edits one entry of the current application palette.
const ColorGroupDef colorGroupDefs[] = {
    {"Desktop", {{"Color", 1}}},
    {"Menus",
     {{"Normal", 2},
      {"Disabled", 3},
      {"Shortcut", 4},
      {"Selected", 5},
      {"Selected disabled", 6},
      {"Shortcut selected", 7}}},
    {"Dialogs Frame", {{"Passive", 32}, {"Active", 33}, {"Icon", 34}}},
    {"Dialogs ScrollBar", {{"Page", 35}, {"Controls", 36}}},
    {"StaticText", {{"color", 37}}},
    {"Label", {{"Normal", 38}, {"Highlight", 39}, {"Shortcut", 40}}},
    {"Button",
     {{"Normal", 41},
      {"Default", 42},
      {"Selected", 43},
      {"Disabled", 44},
      {"Shortcut", 45},
      {"Shadow", 46}}},
    {"Cluster", {{"Normal", 47}, {"Selected", 48}, {"Shortcut", 49}}},
    {"InputLine", {{"Normal", 50}, {"Selected", 51}, {"Arrows", 52}}},
    {"History", {{"Arrow", 53}, {"Sides", 54}, {"ScrBar page", 55}, {"ScrBar control", 56}}},
    {"ListViewer", {{"Normal", 57}, {"Focused", 58}, {"Selected", 59}, {"Divider", 60}}},
    {"InfoPane", {{"color", 61}}},
    {"Error View", {{"color", 63}}},
    {"Blue windows",
     {{"Frame Passive", 8},
      {"Frame Active", 9},
      {"Frame Icon", 10},
      {"ScrBar Page", 11},
      {"ScrBar Rsrv", 12},
      {"Normal Text", 13},
      {"Select Text", 14}}},
};

// Shows the whole screen again after a change of colours or shadows.
void redrawScreen() {
    tui::TProgram::deskTop->hide();
    tui::TProgram::deskTop->show();
    tui::TProgram::application->redraw();
}

void runColors() {
    // A working copy, so that leaving the dialog without OK needs no undo.
    tui::TPalette palette(reinterpret_cast<const char*>(CurrentAppPalette().data()),
                          static_cast<tui::ushort>(kAppPaletteSize));
    // The dialog starts without a palette and gets the working copy through setData. The group
    // chain is built anew for each dialog.
    auto* dialog = new tui::TColorDialog(nullptr, EnvironmentColorGroups());
    dialog->setData(&palette);
    RunModal(dialog, [&](tui::TColorDialog* d, tui::ushort command) {
        // Only OK takes the colours: not Esc, nor a quit that ends the dialog on its way.
        if (command != tui::cmOK) return;
        d->getData(&palette);
        TAppPalette& current = CurrentAppPalette();
        // TPalette counts from 1 and TAppPalette from 0, so palette[32] goes to current[31]. The
        // loop stops at the shorter of the two, so neither is overrun.
        for (int i = 0; i < kAppPaletteSize && i < palette.size(); ++i) {
            current[static_cast<std::size_t>(i)] = palette[i + 1];
        }
        // TDispatchApp::getPalette compares its cached palette with the global bytes on each call,
        // so writing them is enough; the redraw makes the new colours show.
        redrawScreen();
    });
}

}  // namespace

tui::TColorGroup* EnvironmentColorGroups() {
    tui::TColorGroup* first = nullptr;
    for (const ColorGroupDef& g : colorGroupDefs) {
        auto* group = new tui::TColorGroup(g.name);
        // The result of + is dropped here because the item is linked into the group itself.
        for (const ColorItemDef& item : g.items)
            *group + *new tui::TColorItem(item.name, item.index);
        // The first group becomes the head of the chain, and each later one is joined to it in
        // table order.
        first = first == nullptr ? group : &(*first + *group);
    }
    return first;
}

TEnvDialog::TEnvDialog() : TGridDialog(tui::TRect(0, 0, 40, 20), "Environment") {
    TLayoutGrid grid(3, 3);
    insert(new tui::TStaticText(grid.cell(0, 0, 14, 1), "Display"));
    // Loading lets through only the four modes of displayList, so a stored mode has an entry to
    // start on.
    display = new TChoiceField(grid.cell(15, 0, 11, 1), displayList(), displayMode, fidDisplay);
    insert(display);
    colors = new TField(grid.cell(15, 1, 11, 1), "Colors...", fidColors);
    insert(colors);
    shadow = new TField(grid.cell(15, 2, 11, 1), "Shadow...", fidShadow);
    insert(shadow);
    insert(new tui::TStaticText(grid.cell(0, 4, 14, 1), "Communication"));
    insert(new tui::TStaticText(grid.cell(0, 5, 14, 1), "Окно  Сорк"));
    insert(new tui::TStaticText(grid.cell(0, 6, 14, 1), "Отчет Сорк"));
    communication =
        new TChoiceField(grid.cell(15, 4, 11, 1), comList(), channelIndex, fidCommunication);
    insert(communication);
    exchangeWindow = new TToggleField(grid.cell(15, 5, 11, 1), NoYesList(), 0);
    insert(exchangeWindow);
    // Has no field id and no case in fieldChanged: RunEnvironment takes its value when the dialog
    // ends.
    report = new TToggleField(grid.cell(15, 6, 11, 1), NoYesList(), reportEnabled ? 1 : 0);
    insert(report);

    // The grid was given only an origin, so its extent comes from the cells placed so far. The
    // button's position is taken from that extent and must therefore be worked out after the last
    // field.
    TLayoutGrid buttons(grid.extent().a.x + 5, grid.extent().b.y + 2);
    insert(new tui::TButton(buttons.cell(0, 0, 12, 2), "O~K~", tui::cmOK, tui::bfDefault));

    FitDialog(this, RectUnion(grid.extent(), buttons.extent()), 3, 3);
    display->select();
}

void TEnvDialog::fieldChanged(int id) {
    switch (id) {
        case fidCommunication:
            channelIndex = static_cast<std::uint16_t>(communication->value());
            break;
        case fidDisplay: {
            const auto mode = static_cast<std::uint16_t>(display->value());
            // Choosing the mode that is already set leaves the screen alone.
            if (mode == displayMode) break;
            displayMode = mode;
            tui::TProgram::application->setScreenMode(mode);
            break;
        }
        case fidColors: runColors(); break;
        case fidShadow:
            // Only the width decides: 0 counts as off and turns on 2 by 1, anything else turns the
            // shadow off. A loaded size of 3 by 1 thus goes to 0 by 0 and then to 2 by 1, not back
            // to 3 by 1.
            tui::TView::shadowSize =
                tui::TView::shadowSize.x == 0 ? tui::TPoint{2, 1} : tui::TPoint{0, 0};
            redrawScreen();
            break;
        default: break;
    }
}

void RunEnvironment() {
    // The ending command is ignored, so the report switch is taken however the dialog ends.
    RunModal(new TEnvDialog(),
             [](TEnvDialog* d, tui::ushort) { reportEnabled = d->report->value() != 0; });
    // The shadow size lives in the toolkit, not among the environment's globals, so it is handed
    // over here. The file is written even when nothing was changed.
    saveEnvironment({static_cast<std::int16_t>(tui::TView::shadowSize.x),
                     static_cast<std::int16_t>(tui::TView::shadowSize.y)});
}

}  // namespace kordo
