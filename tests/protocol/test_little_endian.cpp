// Little-endian words and double words as the unit keeps them.
#include <gtest/gtest.h>

#include <cstdint>

#include "protocol/Bytes.h"
#include "protocol/LittleEndian.h"

namespace {

using sork::Bytes;

// Holds the word and double-word writers, readers and appenders against one hand-written byte list
// per value, so a writer and a reader that share the same wrong order cannot pass by agreeing.
TEST(LittleEndian, WordsAndDoubleWordsLowByteFirst) {
    struct Case {
        std::uint32_t value;
        Bytes bytes;  // the four bytes of the double word
        // The low 16 bits taken as two's complement: 0x80018000 keeps 0x8000, which is INT16_MIN.
        std::int16_t signedWord;
    };
    const Case cases[] = {
        {0x00000000, {0x00, 0x00, 0x00, 0x00}, 0},
        {0x12345678, {0x78, 0x56, 0x34, 0x12}, 0x5678},
        {0x0000FFFF, {0xFF, 0xFF, 0x00, 0x00}, -1},
        {0x80018000, {0x00, 0x80, 0x01, 0x80}, INT16_MIN},
        {0xFFFFFFFF, {0xFF, 0xFF, 0xFF, 0xFF}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // No case contains 0xCC, so a byte left unwritten shows up in the comparison.
        Bytes put(4, 0xCC);
        sork::PutLe32(put.data(), c.value);
        EXPECT_EQ(put, c.bytes);
        EXPECT_EQ(sork::GetLe32(c.bytes.data()), c.value);
        EXPECT_EQ(sork::GetLe16(c.bytes.data()), static_cast<std::uint16_t>(c.value));
        EXPECT_EQ(sork::GetLe16s(c.bytes.data()), c.signedWord);

        Bytes word(3, 0xCC);  // a word written leaves the byte after it alone
        sork::PutLe16(word.data(), static_cast<std::uint16_t>(c.value));
        EXPECT_EQ(word, (Bytes{c.bytes[0], c.bytes[1], 0xCC}));

        using Append = void (*)(Bytes&, std::uint32_t);
        // The byte count is a template argument, so the loop picks instances from a table: entry n
        // - 1 appends n bytes.
        constexpr Append kAppend[] = {sork::AppendLe<1>, sork::AppendLe<2>, sork::AppendLe<3>,
                                      sork::AppendLe<4>};
        for (int n = 1; n <= 4; ++n) {
            // The byte already there must stay in front: 0x12345678 with n = 2 gives AB 78 56.
            Bytes out = {0xAB};
            kAppend[n - 1](out, c.value);
            Bytes expected(c.bytes.begin(), c.bytes.begin() + n);
            expected.insert(expected.begin(), 0xAB);
            EXPECT_EQ(out, expected) << n << " bytes";
        }
    }
}

}  // namespace
