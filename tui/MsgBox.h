// Message boxes: a text with buttons in a small dialog centred on the desktop.
#pragma once

#include <string_view>

#include "tui/Rect.h"
#include "tui/Types.h"

namespace tui {

// Kind of message (the title).
constexpr ushort mfWarning = 0x0000;
constexpr ushort mfError = 0x0001;
constexpr ushort mfInformation = 0x0002;
constexpr ushort mfConfirmation = 0x0003;
// Buttons.
constexpr ushort mfYesButton = 0x0100;
constexpr ushort mfNoButton = 0x0200;
constexpr ushort mfOKButton = 0x0400;
constexpr ushort mfCancelButton = 0x0800;
constexpr ushort mfYesNoCancel = mfYesButton | mfNoButton | mfCancelButton;
constexpr ushort mfOKCancel = mfOKButton | mfCancelButton;

// Shows the text and returns the command of the button pressed (cmCancel for Esc).
ushort messageBox(std::string_view msg, ushort aOptions);
ushort messageBoxRect(const TRect& r, std::string_view msg, ushort aOptions);

}  // namespace tui
