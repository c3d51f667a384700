// Keys as curses delivers them, turned into the toolkit's key events: pure functions of what
// wget_wch returned, so that every translation can be checked without a terminal, and the reader
// that takes them from the current curses screen.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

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

// What curses has delivered and no event has taken yet, oldest first.
using PendingKeys = std::deque<CursesKey>;

// True while pending begins with an Esc whose escape sequence has not ended yet ("\033[1", or
// "\033[" alone): the rest may still be on its way, and the caller waits a moment for it.
bool EscapeSequenceUnfinished(const PendingKeys& pending);

// Takes the next event's keys from the front of pending (not empty) and gives the event. An Esc
// followed by "[" or "O" and more begins an escape sequence that curses did not know (the
// terminal's description does not list it): the common forms of xterm, vt220, rxvt, PuTTY and
// the Linux console give their key, and any other sequence is taken whole and gives nothing, so
// that none of it is ever typed as text. Keys that are no event give nothing as well.
std::optional<TEvent> TakeKey(PendingKeys& pending);

// The key of one escape sequence, seq being what followed the Esc ("[1~", "OH", "[1;5D", "[[A").
// Nothing for a sequence that names no key of the toolkit.
std::optional<TEvent> DecodeEscapeSequence(std::u32string_view seq);

// The sequence, as DecodeEscapeSequence takes it ("Op"), of a key whose description binds it to
// what the keypad sends in application mode ("\033Op" to "\033Oy", "\033On", ...): the keypad's
// character, whatever key the description names it. Empty for any other binding.
std::u32string KeypadSequence(std::string_view bound);

// A key code of curses' own beyond its fixed table (xterm's modified keys, which curses names
// "kLFT5", "kDC3", ...) as the escape sequence it stands for, for DecodeEscapeSequence; empty for
// a name without one.
std::u32string ExtendedKeySequence(std::string_view name);

// Reads the current curses screen's keys (keypad on, no delay) into events, with the escape
// sequences curses left undecoded taken whole.
class CursesKeyReader {
public:
    // input: the descriptor curses reads, waited on for the rest of a sequence.
    explicit CursesKeyReader(int input) : input_(input) {}

    enum class Got {
        Nothing,  // curses had no key
        Event,    // event is set
        Skipped,  // keys that are no event were taken
        Resize,   // the terminal's size changed
        Mouse,    // curses has a mouse event for getmouse
    };
    Got read(TEvent& event);
    void clear() { pending_.clear(); }

private:
    bool readOne();
    void readWaiting();

    int input_;
    PendingKeys pending_;
};

}  // namespace tui
