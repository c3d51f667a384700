/*
 * Translates between characters and key codes, whose high byte is a scan code and low byte a
 * character. Fixed tables serve both directions, and 0 means that there is no match. isHotKey()
 * combines the key code with the typed character, so that shortcuts also work with letters outside
 * the Latin alphabet.
 */
#include "tui/Keys.h"

#include <array>
#include <cctype>

#include "tui/Text.h"

namespace tui {

namespace {

// Scan codes of the Latin letters a to z.
constexpr std::array<uchar, 26> letterScan = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                              0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                              0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

struct PunctScan {
    char c;
    uchar scan;
};
constexpr std::array<PunctScan, 22> punctScan = {{
    {' ', 0x39}, {'-', 0x0C}, {'_', 0x0C}, {'=', 0x0D},  {'+', 0x0D}, {'[', 0x1A},
    {'{', 0x1A}, {']', 0x1B}, {'}', 0x1B}, {';', 0x27},  {':', 0x27}, {'\'', 0x28},
    {'"', 0x28}, {'`', 0x29}, {'~', 0x29}, {'\\', 0x2B}, {'|', 0x2B}, {',', 0x33},
    {'<', 0x33}, {'.', 0x34}, {'>', 0x34}, {'/', 0x35},
}};

// Digits 1..9, 0 have scan codes 2..11; Alt+digit has its own codes 0x78..0x81.
constexpr std::array<char, 10> digitOrder = {'1', '2', '3', '4', '5', '6', '7', '8', '9', '0'};

struct CtrlArrow {
    uchar ctrlChar;
    ushort arrow;
};
constexpr std::array<CtrlArrow, 11> ctrlArrows = {{
    {0x13, kbLeft},
    {0x04, kbRight},
    {0x05, kbUp},
    {0x18, kbDown},
    {0x01, kbHome},
    {0x06, kbEnd},
    {0x07, kbDel},
    {0x16, kbIns},
    {0x12, kbPgUp},
    {0x03, kbPgDn},
    {0x08, kbBack},
}};

// The Latin key of each Cyrillic letter а..я on the Russian layout.
constexpr char cyrillicKeys[] = "f,dult;pbqrkvyjghcnea[wxio]sm'.z";

}  // namespace

ushort cyrillicAltCode(char32_t c) {
    // Small а to я lie 32 above the capitals. Ё is outside that range and is tested by itself.
    if (c >= U'А' && c <= U'Я') c += 32;
    char key;
    if (c == U'ё' || c == U'Ё')
        key = '`';
    else if (c >= U'а' && c <= U'я')
        key = cyrillicKeys[c - U'а'];
    else
        return 0;
    // Ф gives the key a and so 0x1E00. Ж gives the semicolon, which has no Alt code, so its scan
    // code makes 0x2700.
    const ushort alt = getAltCode(key);
    return alt != 0 ? alt : static_cast<ushort>(scanCodeOf(key) << 8);
}

char getAltChar(ushort keyCode) {
    // A character in the low byte means an ordinary key, not an Alt combination.
    if ((keyCode & 0xFF) != 0) return 0;
    const uchar scan = static_cast<uchar>(keyCode >> 8);
    for (std::size_t i = 0; i < letterScan.size(); ++i)
        if (letterScan[i] == scan) return static_cast<char>('A' + i);
    if (scan >= 0x78 && scan <= 0x81) return digitOrder[scan - 0x78];
    return 0;
}

ushort getAltCode(char c) {
    const int u = std::toupper(static_cast<unsigned char>(c));
    if (u >= 'A' && u <= 'Z') return static_cast<ushort>(letterScan[u - 'A'] << 8);
    // Here 1 gives 0x7800 and 0 gives 0x8100, the reverse of getAltChar().
    for (std::size_t i = 0; i < digitOrder.size(); ++i)
        if (digitOrder[i] == c) return static_cast<ushort>((0x78 + i) << 8);
    return 0;
}

uchar scanCodeOf(char c) {
    const int l = std::tolower(static_cast<unsigned char>(c));
    if (l >= 'a' && l <= 'z') return letterScan[l - 'a'];
    for (std::size_t i = 0; i < digitOrder.size(); ++i)
        if (digitOrder[i] == c) return static_cast<uchar>(2 + i);
    for (const PunctScan& p : punctScan)
        if (p.c == c) return p.scan;
    return 0;
}

ushort keyCodeOf(char c) {
    // For example, a small a gives 0x1E61.
    return static_cast<ushort>((scanCodeOf(c) << 8) | static_cast<unsigned char>(c));
}

char32_t altCharOf(const KeyDownEvent& key) {
    const char c = getAltChar(key.keyCode);
    if (c != 0) return static_cast<char32_t>(c);
    return (key.controlKeyState & kbAltShift) ? toUpper(key.ch) : 0;
}

// hot must be a capital, because it is compared with capitals.
bool isHotKey(const KeyDownEvent& key, char32_t hot, bool letterAlone) {
    if (hot == 0) return false;
    if (altCharOf(key) == hot) return true;
    // Needed when the key code names a Latin letter but another was typed: 0x1E00 with ф gives A
    // above, and matches Ф only here.
    if ((key.controlKeyState & kbAltShift) && toUpper(key.ch) == hot) return true;
    return letterAlone && !(key.controlKeyState & kbAltShift) && toUpper(key.ch) == hot;
}

// Looks at the low byte alone, so 0x1F13 becomes kbLeft. Codes with a zero low byte come back
// unchanged.
ushort ctrlToArrow(ushort keyCode) {
    for (const CtrlArrow& m : ctrlArrows)
        if ((keyCode & 0x00FF) == m.ctrlChar) return m.arrow;
    return keyCode;
}

}  // namespace tui
