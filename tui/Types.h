// Basic types and constants of the window toolkit: commands, event classes, view options and
// states, grow modes, help contexts and the application palettes.
#pragma once

#include <cstdint>

namespace tui {

using uchar = std::uint8_t;
using ushort = std::uint16_t;
using ulong = std::uint32_t;

// One character cell of the screen: a Unicode character and a PC attribute byte (low nibble
// foreground, high nibble background).
struct TScreenCell {
    char32_t ch = U' ';
    uchar attr = 0x07;
    bool operator==(const TScreenCell&) const = default;
};

// Standard commands.
constexpr ushort cmValid = 0;
constexpr ushort cmQuit = 1;
constexpr ushort cmError = 2;
constexpr ushort cmMenu = 3;
constexpr ushort cmClose = 4;
constexpr ushort cmZoom = 5;
constexpr ushort cmResize = 6;
constexpr ushort cmNext = 7;
constexpr ushort cmPrev = 8;
constexpr ushort cmHelp = 9;
constexpr ushort cmOK = 10;
constexpr ushort cmCancel = 11;
constexpr ushort cmYes = 12;
constexpr ushort cmNo = 13;
constexpr ushort cmDefault = 14;
constexpr ushort cmCut = 20;
constexpr ushort cmCopy = 21;
constexpr ushort cmPaste = 22;
constexpr ushort cmUndo = 23;
constexpr ushort cmClear = 24;
constexpr ushort cmTile = 25;
constexpr ushort cmCascade = 26;
// Broadcasts.
constexpr ushort cmReceivedFocus = 50;
constexpr ushort cmReleasedFocus = 51;
constexpr ushort cmCommandSetChanged = 52;
constexpr ushort cmScrollBarChanged = 53;
constexpr ushort cmScrollBarClicked = 54;
constexpr ushort cmSelectWindowNum = 55;
constexpr ushort cmListItemSelected = 56;
constexpr ushort cmRecordHistory = 60;
constexpr ushort cmGrabDefault = 61;
constexpr ushort cmReleaseDefault = 62;
// The colour dialog's own broadcasts.
constexpr ushort cmColorForegroundChanged = 71;
constexpr ushort cmColorBackgroundChanged = 72;
constexpr ushort cmColorSet = 73;
constexpr ushort cmNewColorItem = 74;
constexpr ushort cmNewColorIndex = 75;
constexpr ushort cmSaveColorIndex = 76;

// Event classes.
constexpr ushort evNothing = 0x0000;
constexpr ushort evMouseDown = 0x0001;
constexpr ushort evMouseUp = 0x0002;
constexpr ushort evMouseMove = 0x0004;
constexpr ushort evMouseAuto = 0x0008;
constexpr ushort evKeyDown = 0x0010;
constexpr ushort evCommand = 0x0100;
constexpr ushort evBroadcast = 0x0200;
constexpr ushort evMouse = 0x000F;
constexpr ushort evKeyboard = 0x0010;
constexpr ushort evMessage = 0xFF00;
// Events that go to the focused view, and events that go to the view under the mouse.
constexpr ushort focusedEvents = evKeyboard | evCommand;
constexpr ushort positionalEvents = evMouse;

// Mouse buttons and flags.
constexpr uchar mbLeftButton = 0x01;
constexpr uchar mbRightButton = 0x02;
constexpr uchar meMouseMoved = 0x01;
constexpr uchar meDoubleClick = 0x02;

// View options.
constexpr ushort ofSelectable = 0x001;
constexpr ushort ofTopSelect = 0x002;
constexpr ushort ofFirstClick = 0x004;
constexpr ushort ofFramed = 0x008;
constexpr ushort ofPreProcess = 0x010;
constexpr ushort ofPostProcess = 0x020;
constexpr ushort ofBuffered = 0x040;
constexpr ushort ofTileable = 0x080;
constexpr ushort ofCenterX = 0x100;
constexpr ushort ofCenterY = 0x200;
constexpr ushort ofCentered = 0x300;
constexpr ushort ofValidate = 0x400;

// View states.
constexpr ushort sfVisible = 0x001;
constexpr ushort sfCursorVis = 0x002;
constexpr ushort sfCursorIns = 0x004;
constexpr ushort sfShadow = 0x008;
constexpr ushort sfActive = 0x010;
constexpr ushort sfSelected = 0x020;
constexpr ushort sfFocused = 0x040;
constexpr ushort sfDragging = 0x080;
constexpr ushort sfDisabled = 0x100;
constexpr ushort sfModal = 0x200;
constexpr ushort sfDefault = 0x400;
constexpr ushort sfExposed = 0x800;

// Grow modes: which edges follow the owner's lower right corner when the owner changes size.
constexpr uchar gfGrowLoX = 0x01;
constexpr uchar gfGrowLoY = 0x02;
constexpr uchar gfGrowHiX = 0x04;
constexpr uchar gfGrowHiY = 0x08;
constexpr uchar gfGrowAll = 0x0F;
constexpr uchar gfGrowRel = 0x10;

// Drag modes.
constexpr uchar dmDragMove = 0x01;
constexpr uchar dmDragGrow = 0x02;
constexpr uchar dmLimitLoX = 0x10;
constexpr uchar dmLimitLoY = 0x20;
constexpr uchar dmLimitHiX = 0x40;
constexpr uchar dmLimitHiY = 0x80;
constexpr uchar dmLimitAll = 0xF0;

// Help contexts.
constexpr ushort hcNoContext = 0;
constexpr ushort hcDragging = 1;

// Screen (video) modes.
constexpr ushort smBW80 = 0x0002;
constexpr ushort smCO80 = 0x0003;
constexpr ushort smMono = 0x0007;
constexpr ushort smFont8x8 = 0x0100;

// Application palettes, chosen from the screen mode.
constexpr int apColor = 0;
constexpr int apBlackWhite = 1;
constexpr int apMonochrome = 2;

// Attribute of the cells under a window's shadow, and of a colour that maps to nothing.
constexpr uchar shadowAttr = 0x08;
constexpr uchar errorAttr = 0xCF;

}  // namespace tui
