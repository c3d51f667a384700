/*
 * Loads the description TERM names, tests it for the needed text capabilities, frees it, and
 * returns the first reason that applies.
 */
#include "tui/platform/TerminalCheck.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace tui {

namespace {

// Needs a description loaded by setupterm, as tigetstr searches the current one.
bool hasText(const char* cap) {
    const char* s = tigetstr(cap);
    // nullptr: the terminal lacks it; (char*)-1: not a text capability.
    const auto* notText = reinterpret_cast<const char*>(  // NOLINT(performance-no-int-to-ptr)
        static_cast<std::intptr_t>(-1));
    return s != nullptr && s != notText && *s != 0;
}

}  // namespace

std::string UnusableTerminal() {
    int error = 0;
    // With an error pointer given, setupterm returns on failure instead of printing a message and
    // exiting.
    if (setupterm(nullptr, STDOUT_FILENO, &error) != OK) return "is TERM set to a known terminal?";
    const bool cursor = hasText("cup");
    const bool reverse = hasText("rev") || hasText("smso");
    // Freed only after the last hasText call, which reads it.
    del_curterm(cur_term);
    const char* term = std::getenv("TERM");
    const std::string name = "TERM=" + std::string(term != nullptr ? term : "");
    if (!cursor && !reverse) return name + ": no cursor addressing, no reverse video";
    if (!cursor) return name + ": no cursor addressing";
    if (!reverse) return name + ": no reverse video";
    return {};
}

}  // namespace tui
