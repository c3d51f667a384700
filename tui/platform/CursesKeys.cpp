/*
 * Turns what curses reads into key events. Codes of special keys go through a table and the
 * function key ranges, while characters are sorted into named keys, Ctrl letters and text. Esc is
 * ambiguous, so a caller can ask IsEscPrefix and pass the key that followed, if there was one; the
 * pair is then read as Alt where that makes sense. An empty result means that the key gives no
 * event.
 */
#include "tui/platform/CursesKeys.h"

#include <curses.h>

#include <array>

#include "tui/Keys.h"

namespace tui {

namespace {

struct KeyMap {
    int curses;
    ushort code;
};
// A key mapped to kbNoKey is recognised but gives no event.
constexpr std::array<KeyMap, 14> cursorKeys = {{
    {KEY_UP, kbUp},
    {KEY_DOWN, kbDown},
    {KEY_LEFT, kbLeft},
    {KEY_RIGHT, kbRight},
    {KEY_HOME, kbHome},
    {KEY_END, kbEnd},
    {KEY_PPAGE, kbPgUp},
    {KEY_NPAGE, kbPgDn},
    {KEY_IC, kbIns},
    {KEY_DC, kbDel},
    {KEY_BACKSPACE, kbBack},
    {KEY_ENTER, kbEnter},
    {KEY_BTAB, kbShiftTab},
    {KEY_B2, kbNoKey},
}};

// Scan codes of F1..F12, and the bases of Shift, Ctrl and Alt with F1..F10.
constexpr std::array<uchar, 12> fScan = {0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40,
                                         0x41, 0x42, 0x43, 0x44, 0x85, 0x86};
constexpr uchar shiftFBase = 0x54;
constexpr uchar ctrlFBase = 0x5E;
constexpr uchar altFBase = 0x68;
constexpr char32_t kEsc = 27;

ushort functionKey(int n) {
    // ncurses numbers Shift+Fn as F(12 + n), Ctrl+Fn as F(24 + n), Alt+Fn as F(48 + n).
    if (n >= 1 && n <= 12) return static_cast<ushort>(fScan[static_cast<std::size_t>(n - 1)] << 8);
    // The scan code goes into the high byte. Shift+F3 arrives as n = 15 and gives (0x54 + 2) << 8
    // = 0x5600; numbers in the gaps, such as 23, give kbNoKey.
    if (n >= 13 && n <= 22) return static_cast<ushort>((shiftFBase + n - 13) << 8);
    if (n >= 25 && n <= 34) return static_cast<ushort>((ctrlFBase + n - 25) << 8);
    if (n >= 49 && n <= 58) return static_cast<ushort>((altFBase + n - 49) << 8);
    return kbNoKey;
}

std::optional<TEvent> keyCodeEvent(std::uint32_t value) {
    for (const KeyMap& k : cursorKeys) {
        if (value == static_cast<std::uint32_t>(k.curses)) {
            if (k.code == kbNoKey) return std::nullopt;
            return TEvent::key(k.code);
        }
    }
    if (value >= static_cast<std::uint32_t>(KEY_F0) &&
        value <= static_cast<std::uint32_t>(KEY_F(63))) {
        const ushort code = functionKey(static_cast<int>(value) - KEY_F0);
        if (code == kbNoKey) return std::nullopt;
        return TEvent::key(code);
    }
    return std::nullopt;
}

// Esc followed by next: Alt with a letter, digit or function key, or Esc when the pair means
// nothing more.
TEvent altEvent(CursesKey next) {
    if (next.keyCode) {
        if (next.value >= static_cast<std::uint32_t>(KEY_F(1)) &&
            next.value <= static_cast<std::uint32_t>(KEY_F(10))) {
            const auto n = static_cast<int>(next.value) - KEY_F(1);
            // Esc and then F3 gives (0x68 + 2) << 8 = 0x6A00, the same code as Alt+F3 sent as one
            // key.
            return TEvent::key(static_cast<ushort>((altFBase + n) << 8), 0, kbAltShift);
        }
        return TEvent::key(kbEsc);
    }
    const auto a = static_cast<char32_t>(next.value);
    if (a < 0x80) {
        const ushort code = getAltCode(static_cast<char>(a));
        if (code != 0) {
            TEvent e = TEvent::key(code, 0, kbAltShift);
            e.keyDown.ch = 0;
            return e;
        }
        if (a == kEsc) return TEvent::key(kbEsc);
    }
    // Alt with a Cyrillic letter gives the code of its key, as Alt with the Latin letter.
    return TEvent::key(cyrillicAltCode(a), a, kbAltShift);
}

}  // namespace

bool IsEscPrefix(CursesKey key) {
    return !key.keyCode && key.value == kEsc;
}

std::optional<TEvent> TranslateCursesKey(CursesKey key, std::optional<CursesKey> next) {
    if (key.keyCode) return keyCodeEvent(key.value);
    const auto c = static_cast<char32_t>(key.value);
    if (c == kEsc) return next ? altEvent(*next) : TEvent::key(kbEsc);
    // Tab, Enter and Backspace share values with Ctrl+I, Ctrl+J, Ctrl+M and Ctrl+H, so they must
    // be taken before the Ctrl letters below.
    switch (c) {
        case 9: return TEvent::key(kbTab);
        case 10:
        case 13: return TEvent::key(kbEnter);
        case 8:
        case 127: return TEvent::key(kbBack);
        case 0: return std::nullopt;
        default: break;
    }
    if (c < 0x20) {
        // The value counts from Ctrl+A as 1, so 3 gives 'a' + 2 = 'c'. The key code joins that
        // letter's scan code with the value itself.
        const char letter = static_cast<char>('a' + c - 1);
        TEvent e = TEvent::key(static_cast<ushort>((scanCodeOf(letter) << 8) | c), 0, kbCtrlShift);
        e.keyDown.ch = 0;
        return e;
    }
    if (c < 0x80) return TEvent::key(keyCodeOf(static_cast<char>(c)), c);
    // Beyond ASCII the key code is 0, and the event is told apart only by its character.
    return TEvent::key(0, c);
}

}  // namespace tui
