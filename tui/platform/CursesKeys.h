// Keys as curses delivers them, turned into the toolkit's key events. A pure function of what
// wget_wch returned, so that every translation can be checked without a terminal.
#pragma once

#include <cstdint>
#include <optional>

#include "tui/Event.h"

namespace tui {

// One result of wget_wch: a curses key code (wget_wch returned KEY_CODE_YES and value is one of
// the KEY_ codes) or a character.
struct CursesKey {
    bool keyCode = false;
    std::uint32_t value = 0;
};

// True for the Esc that may begin an Alt combination: the caller then reads the key that follows
// at once, if one is waiting, and passes it to TranslateCursesKey with this one.
bool IsEscPrefix(CursesKey key);

// The key event for key; after an Esc prefix, next is the key that came right after it (none:
// Esc alone). Keys that are no event (the keypad's centre, NUL, a key code without a meaning
// here) give nothing. Resizes and mouse reports are not keys; the caller takes them first.
std::optional<TEvent> TranslateCursesKey(CursesKey key,
                                         std::optional<CursesKey> next = std::nullopt);

}  // namespace tui
