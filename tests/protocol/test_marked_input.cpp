// Line errors read back from the kernel's marked input: errors, breaks and a valid 0xFF.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/Bytes.h"
#include "protocol/MarkedInput.h"

namespace {

using sork::Bytes;
using sork::MarkedInput;

// Feeds raw bytes; each byte handed on, with 'e' for one that came with a line error and '.'
// for one that came clean.
struct Decoded {
    Bytes bytes;
    std::string flags;
};

Decoded Feed(MarkedInput& input, const Bytes& raw) {
    Decoded d;
    for (std::uint8_t r : raw) {
        std::uint8_t out = 0;
        switch (input.Feed(r, out)) {
            case MarkedInput::Result::Byte:
                d.bytes.push_back(out);
                d.flags += '.';
                break;
            case MarkedInput::Result::LineError:
                d.bytes.push_back(out);
                d.flags += 'e';
                break;
            case MarkedInput::Result::More: break;
        }
    }
    return d;
}

TEST(MarkedInput, ErrorsBreaksAndValidFF) {
    struct Case {
        const char* what;
        Bytes raw;
        Bytes bytes;
        std::string flags;
        bool pending;
    };
    const Case cases[] = {
        {"plain byte", {0x41}, {0x41}, ".", false},
        {"valid 0xFF comes doubled", {0xFF, 0xFF}, {0xFF}, ".", false},
        {"parity or framing error", {0xFF, 0x00, 0x41}, {0x41}, "e", false},
        {"break", {0xFF, 0x00, 0x00}, {0x00}, "e", false},
        {"error on a 0xFF", {0xFF, 0x00, 0xFF}, {0xFF}, "e", false},
        {"mixed stream",
         {0x10, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0x07, 0xFF, 0x00, 0x00, 0x00},
         {0x10, 0xFF, 0xFF, 0x07, 0x00, 0x00},
         ".e..e.",
         false},
        {"0xFF that the kernel never sends alone", {0xFF, 0x41}, {0x41}, ".", false},
        {"sequence begun", {0x01, 0xFF}, {0x01}, ".", true},
        {"sequence half through", {0xFF, 0x00}, {}, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MarkedInput input;
        const Decoded d = Feed(input, c.raw);
        EXPECT_EQ(d.bytes, c.bytes);
        EXPECT_EQ(d.flags, c.flags);
        EXPECT_EQ(input.Pending(), c.pending);
    }
}

TEST(MarkedInput, ResetDropsASequenceCutOff) {
    // A purge or a reopen between the halves of a marked sequence: what follows is new input.
    MarkedInput input;
    Feed(input, {0xFF, 0x00});
    ASSERT_TRUE(input.Pending());
    input.Reset();
    EXPECT_FALSE(input.Pending());
    const Decoded d = Feed(input, {0x41, 0x00});
    EXPECT_EQ(d.bytes, (Bytes{0x41, 0x00}));
    EXPECT_EQ(d.flags, "..");
}

}  // namespace
