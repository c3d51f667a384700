// A set of commands (0 to 255); commands above 255 are always taken as enabled.
#pragma once

#include <bitset>

#include "tui/Types.h"

namespace tui {

class TCommandSet {
public:
    TCommandSet() = default;

    bool has(int cmd) const {
        // The range tests come before bits_.test, which throws for a position outside the set.
        return cmd > 255 || (cmd >= 0 && bits_.test(static_cast<std::size_t>(cmd)));
    }
    void enableCmd(int cmd) {
        // Numbers outside 0 to 255 are ignored, so a command above 255 cannot be switched off.
        if (cmd >= 0 && cmd <= 255) bits_.set(static_cast<std::size_t>(cmd));
    }
    void disableCmd(int cmd) {
        if (cmd >= 0 && cmd <= 255) bits_.reset(static_cast<std::size_t>(cmd));
    }
    void enableCmd(const TCommandSet& s) { bits_ |= s.bits_; }
    void disableCmd(const TCommandSet& s) { bits_ &= ~s.bits_; }
    void enableAll() { bits_.set(); }
    // Looks at the 256 stored bits only; has(300) is true even for an empty set.
    bool isEmpty() const { return bits_.none(); }
    bool operator==(const TCommandSet&) const = default;

private:
    std::bitset<256> bits_;
};

}  // namespace tui
