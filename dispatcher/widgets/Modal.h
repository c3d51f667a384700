// Running kordo's popups and dialogs modally on the desktop.
#pragma once

#include "tui/DeskTop.h"
#include "tui/Program.h"

namespace kordo {

// Runs the view modally on the desktop after the toolkit's validity check and returns the
// command that ended it, or cmCancel when the check refused it. take(view, command) runs after
// the view has ended and before it is destroyed, to collect its results; the view is destroyed
// in every case.
template <typename V, typename F>
tui::ushort RunModal(V* view, F take) {
    if (tui::TProgram::application->validView(view) == nullptr) return tui::cmCancel;
    const tui::ushort command = tui::TProgram::deskTop->execView(view);
    take(view, command);
    delete view;
    return command;
}

// The rectangle of a view in the desktop's coordinates.
tui::TRect DesktopRect(const tui::TView* view);

// A popup placed over view on the desktop (DesktopRect) takes the way the window view stands in
// follows a new screen size, so that it moves with that window and stays over view.
template <typename V>
V* Over(V* popup, const tui::TView* view);

// The way the desktop window view stands in follows a new screen size (its growMode); 0 when
// view is in no window of the desktop.
tui::ushort WindowGrowMode(const tui::TView* view);

template <typename V>
V* Over(V* popup, const tui::TView* view) {
    popup->growMode = WindowGrowMode(view);
    return popup;
}

}  // namespace kordo
