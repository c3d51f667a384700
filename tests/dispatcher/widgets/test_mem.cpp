/*
 * Checks the byte block TMem and the text holder TStr. The length of a TStr counts the terminating
 * zero, so it is 5 for COM1 and 1 for an empty or null text.
 */
#include <gtest/gtest.h>

#include <string>

#include "dispatcher/widgets/Mem.h"

namespace kordo {
namespace {

TEST(Mem, ResizeKeepsTheBlockOnlyAtTheSameLength) {
    TMem m(4);
    m.data()[0] = 0xAB;
    const std::uint8_t* block = m.data();
    m.resize(4);
    EXPECT_EQ(m.data(), block);
    EXPECT_EQ(m.data()[0], 0xAB);
    m.resize(0);
    EXPECT_EQ(m.length(), 0);
    EXPECT_EQ(m.data(), nullptr);
}

TEST(Str, HoldsTheTextWithItsTerminator) {
    TStr empty;
    EXPECT_EQ(empty.length(), 1);
    EXPECT_STREQ(empty.c_str(), "");

    TStr s("COM1");
    EXPECT_EQ(s.length(), 5);
    EXPECT_EQ(s.data()[4], 0);
    EXPECT_EQ(s.view(), "COM1");
    s.set(nullptr);
    EXPECT_EQ(s.length(), 1);
}

TEST(Str, EqualityIsLengthAndBytes) {
    EXPECT_EQ(TStr("нет"), TStr("нет"));
    EXPECT_FALSE(TStr("нет") == TStr("есть"));
    EXPECT_FALSE(TStr("ab") == TStr("abc"));
    EXPECT_EQ(TStr(), TStr(""));
}

TEST(Str, CopiesAndSelfAssignmentKeepTheText) {
    TStr a("Сорк");
    TStr b = a;
    a.set("x");
    EXPECT_EQ(b.view(), "Сорк");
    // The source pointer lies in the block that set is about to refill, so the text must be copied
    // before that block is released or overwritten.
    b.set(b.c_str());  // from its own block
    EXPECT_EQ(b.view(), "Сорк");
    TStr c = std::move(b);
    EXPECT_EQ(c.view(), "Сорк");
}

TEST(Str, ATextBeyondTheLengthLimitIsCut) {
    const std::string huge(70000, 'x');
    TStr s(huge);
    // The limit includes the terminator, so 65534 of the 70000 characters remain.
    EXPECT_EQ(s.length(), 0xFFFF);
    EXPECT_EQ(s.view().size(), TStr::kMaxChars);
}

}  // namespace
}  // namespace kordo
