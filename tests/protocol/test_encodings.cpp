// Measured-value encodings both ways, and the checksum rule.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "protocol/Checksum.h"
#include "protocol/Constants.h"
#include "protocol/Encodings.h"
#include "protocol/Hex.h"

namespace {

using Three = std::array<std::uint8_t, 3>;

TEST(Encodings, IntegerAndTenthsBothWays) {
    struct Case {
        double value;
        Three bytes;
        double readBack;
    };
    const Case cases[] = {
        {573.8, {0x3D, 0x02, 0x08}, 573.8},      // level
        {70000.0, {0x70, 0x11, 0x10}, 70000.0},  // volume: bits 16 to 19 in the high nibble
        {12.97, {0x0C, 0x00, 0x0A}, 13.0},       // 0.95 and more is sent as ten tenths
        {12.94, {0x0C, 0x00, 0x09}, 12.9},
        {0.3, {0x00, 0x00, 0x03}, 0.3},  // 0.29999... still rounds to 3 tenths
        // Hundredths of 5 round up even where the binary value lies just below them.
        {12.95, {0x0C, 0x00, 0x0A}, 13.0},
        {12.35, {0x0C, 0x00, 0x04}, 12.4},
        {70000.95, {0x70, 0x11, 0x1A}, 70001.0},
        {12.949, {0x0C, 0x00, 0x09}, 12.9},
        {0.0, {0x00, 0x00, 0x00}, 0.0},
        {1048575.5, {0xFF, 0xFF, 0xF5}, 1048575.5},  // the largest integer part
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sork::EncodeTenths(c.value), c.bytes) << c.value;
        EXPECT_NEAR(sork::DecodeTenths(c.bytes.data()), c.readBack, 1e-9) << c.value;
    }
}

TEST(Encodings, TenthsOutsideTheLineRangeSaturate) {
    // No sign and 20 bits on the line: the nearest value it carries, never a wrapped one.
    EXPECT_EQ(sork::EncodeTenths(-5.0), (Three{0, 0, 0}));
    EXPECT_EQ(sork::EncodeTenths(2000000.0), (Three{0xFF, 0xFF, 0xF9}));
}

TEST(Encodings, HalfDegreeBothWays) {
    struct Case {
        double celsius;
        std::uint8_t byte;
        double readBack;
    };
    const Case cases[] = {
        {-5.5, 0x8B, -5.5},    // sign bit and eleven half degrees
        {5.5, 0x0B, 5.5},      //
        {20.0, 0x28, 20.0},    //
        {0.0, 0x00, 0.0},      //
        {21.3, 0x2A, 21.0},    // truncated to half degrees
        {-0.4, 0x00, 0.0},     // truncation toward zero leaves no sign
        {63.5, 0x7F, 63.5},    // the largest magnitude
        {-63.5, 0xFF, -63.5},  //
        {100.0, 0x7F, 63.5},   // beyond it: the largest one
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sork::EncodeHalfDegree(c.celsius), c.byte) << c.celsius;
        EXPECT_DOUBLE_EQ(sork::DecodeHalfDegree(c.byte), c.readBack) << c.celsius;
    }
}

TEST(Encodings, WholeByteAndWord) {
    EXPECT_EQ(sork::EncodeWholeByte(12.9), 12);
    EXPECT_EQ(sork::EncodeWholeByte(255.0), 255);
    EXPECT_EQ(sork::EncodeWholeByte(300.0), 255);
    EXPECT_EQ(sork::EncodeWholeByte(-1.0), 0);
    std::uint8_t w[2];
    sork::EncodeWord(sork::kReadyWord, w);
    EXPECT_EQ(w[0], 0xAA);
    EXPECT_EQ(w[1], 0x55);
    EXPECT_EQ(sork::DecodeWord(w), 0x55AA);
}

TEST(Checksum, XorAndWhenItTravels) {
    const std::vector<std::uint8_t> data = {0x34, 0x12, 0xFF, 0x01};
    EXPECT_EQ(sork::Checksum(data.data(), 0), 0);
    EXPECT_EQ(sork::Checksum(data.data(), 2), 0x26);
    EXPECT_EQ(sork::Checksum(data.data(), 4), 0x34 ^ 0x12 ^ 0xFF ^ 0x01);

    struct Case {
        std::uint8_t direction;
        std::size_t n;
        bool has;
    };
    const Case cases[] = {
        {sork::kDirFromSlave, 1, false}, {sork::kDirFromSlave, 2, true},
        {sork::kDirFromSlave, 16, true}, {sork::kDirToSlave, 2, false},
        {sork::kDirToSlave, 3, true},    {sork::kDirToSlave, 4, true},
        {sork::kDirNone, 4, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sork::HasChecksum(c.direction, c.n), c.has) << int(c.direction) << " " << c.n;
}

TEST(Hex, BlankAndTwoUpperCaseDigitsPerByte) {
    const std::vector<std::uint8_t> data = {0x00, 0xE0, 0x0A};
    EXPECT_EQ(sork::HexText(data.data(), data.size()), " 00 E0 0A");
    EXPECT_EQ(sork::HexText(nullptr, 0), "");
}

}  // namespace
