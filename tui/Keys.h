// Key codes as the event queue delivers them: the high byte is the PC scan code, the low byte the
// character (0 for keys without one). Printable characters beyond ASCII arrive with key code 0
// and the Unicode character in the event's ch member.
#pragma once

#include "tui/Event.h"
#include "tui/Types.h"

namespace tui {

constexpr ushort kbNoKey = 0x0000;
constexpr ushort kbEsc = 0x011B;
constexpr ushort kbBack = 0x0E08;
constexpr ushort kbTab = 0x0F09;
constexpr ushort kbShiftTab = 0x0F00;
constexpr ushort kbEnter = 0x1C0D;
constexpr ushort kbCtrlEnter = 0x1C0A;
constexpr ushort kbSpace = 0x3920;
constexpr ushort kbHome = 0x4700;
constexpr ushort kbUp = 0x4800;
constexpr ushort kbPgUp = 0x4900;
constexpr ushort kbLeft = 0x4B00;
constexpr ushort kbRight = 0x4D00;
constexpr ushort kbEnd = 0x4F00;
constexpr ushort kbDown = 0x5000;
constexpr ushort kbPgDn = 0x5100;
constexpr ushort kbIns = 0x5200;
constexpr ushort kbDel = 0x5300;
constexpr ushort kbCtrlLeft = 0x7300;
constexpr ushort kbCtrlRight = 0x7400;
constexpr ushort kbCtrlEnd = 0x7500;
constexpr ushort kbCtrlPgDn = 0x7600;
constexpr ushort kbCtrlHome = 0x7700;
constexpr ushort kbCtrlPgUp = 0x8400;

constexpr ushort kbF1 = 0x3B00;
constexpr ushort kbF2 = 0x3C00;
constexpr ushort kbF3 = 0x3D00;
constexpr ushort kbF4 = 0x3E00;
constexpr ushort kbF5 = 0x3F00;
constexpr ushort kbF6 = 0x4000;
constexpr ushort kbF7 = 0x4100;
constexpr ushort kbF8 = 0x4200;
constexpr ushort kbF9 = 0x4300;
constexpr ushort kbF10 = 0x4400;
constexpr ushort kbShiftF1 = 0x5400;
constexpr ushort kbCtrlF1 = 0x5E00;
constexpr ushort kbCtrlF5 = 0x6200;
constexpr ushort kbAltF1 = 0x6800;
constexpr ushort kbAltF3 = 0x6A00;

// Control keys (character codes 1 to 26).
constexpr ushort kbCtrlA = 0x1E01;
constexpr ushort kbCtrlC = 0x2E03;
constexpr ushort kbCtrlD = 0x2004;
constexpr ushort kbCtrlE = 0x1205;
constexpr ushort kbCtrlF = 0x2106;
constexpr ushort kbCtrlG = 0x2207;
constexpr ushort kbCtrlH = 0x2308;
constexpr ushort kbCtrlR = 0x1312;
constexpr ushort kbCtrlS = 0x1F13;
constexpr ushort kbCtrlV = 0x2F16;
constexpr ushort kbCtrlX = 0x2D18;
constexpr ushort kbCtrlY = 0x1519;

// Alt+letter and Alt+digit.
constexpr ushort kbAltA = 0x1E00;
constexpr ushort kbAltB = 0x3000;
constexpr ushort kbAltC = 0x2E00;
constexpr ushort kbAltD = 0x2000;
constexpr ushort kbAltE = 0x1200;
constexpr ushort kbAltF = 0x2100;
constexpr ushort kbAltG = 0x2200;
constexpr ushort kbAltH = 0x2300;
constexpr ushort kbAltI = 0x1700;
constexpr ushort kbAltJ = 0x2400;
constexpr ushort kbAltK = 0x2500;
constexpr ushort kbAltL = 0x2600;
constexpr ushort kbAltM = 0x3200;
constexpr ushort kbAltN = 0x3100;
constexpr ushort kbAltO = 0x1800;
constexpr ushort kbAltP = 0x1900;
constexpr ushort kbAltQ = 0x1000;
constexpr ushort kbAltR = 0x1300;
constexpr ushort kbAltS = 0x1F00;
constexpr ushort kbAltT = 0x1400;
constexpr ushort kbAltU = 0x1600;
constexpr ushort kbAltV = 0x2F00;
constexpr ushort kbAltW = 0x1100;
constexpr ushort kbAltX = 0x2D00;
constexpr ushort kbAltY = 0x1500;
constexpr ushort kbAltZ = 0x2C00;
constexpr ushort kbAlt1 = 0x7800;
constexpr ushort kbAlt9 = 0x8000;
constexpr ushort kbAlt0 = 0x8100;

// Shift states in controlKeyState.
constexpr ushort kbRightShift = 0x0001;
constexpr ushort kbLeftShift = 0x0002;
constexpr ushort kbShift = 0x0003;
constexpr ushort kbCtrlShift = 0x0004;
constexpr ushort kbAltShift = 0x0008;

// The upper-case Latin letter or digit whose Alt combination is keyCode, or 0.
char getAltChar(ushort keyCode);
// The Alt key code of a Latin letter or digit (either case), or 0.
ushort getAltCode(char c);
// The Alt key code of the key that carries a Cyrillic letter on the Russian (ЙЦУКЕН) layout,
// so that Alt combinations work by key whatever layout the terminal sends; 0 for others.
ushort cyrillicAltCode(char32_t c);
// The PC scan code of a printable ASCII character (0 when it has none), used to build key codes.
uchar scanCodeOf(char c);
// The key code of a printable ASCII character with its scan code.
ushort keyCodeOf(char c);
// The character typed with Alt (the Latin letter or digit of the key, upper-cased, or else any
// character that came with the Alt state), or 0.
char32_t altCharOf(const KeyDownEvent& key);
// True when the key presses the hot letter hot (of a "~" text): Alt with the letter (by key or by
// the character sent), or the letter alone when letterAlone (a view's post-processing pass).
bool isHotKey(const KeyDownEvent& key, char32_t hot, bool letterAlone);
// Maps the WordStar control keys to the cursor keys they stand for (Ctrl+S left, Ctrl+D right,
// Ctrl+E up, Ctrl+X down, ...); other keys are returned unchanged.
ushort ctrlToArrow(ushort keyCode);

}  // namespace tui
