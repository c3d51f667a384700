// The slave side's rules of one exchange over an in-memory line, where line errors can be made.
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "protocol/Slave.h"
#include "protocol/Status.h"
#include "tests/support/MemoryLine.h"

namespace {

using kit::test::Line;
using kit::test::MemoryLine;

// Drives SlaveLink over a MemoryLine, which feeds it prepared bytes, each with its own read
// status, and records what it sends. Command bytes, outgoing data and incoming data are tested
// apart, with no unit behind them. A command byte that arrives damaged is answered with the
// failure status, while ReceiveData only reports failure and leaves any answer to its caller.
TEST(SlaveLink, CommandByte) {
    MemoryLine line;
    sork::SlaveLink slave(line);
    std::uint8_t command = 0;
    EXPECT_EQ(slave.ReadCommand(command, 0), sork::ReadStatus::Nothing);
    EXPECT_TRUE(line.sent.empty());

    line.Give({0x23});
    EXPECT_EQ(slave.ReadCommand(command, 0), sork::ReadStatus::Ok);
    EXPECT_EQ(command, 0x23);
    EXPECT_TRUE(line.sent.empty());

    line.incoming.push_back({0x55, sork::ReadStatus::Error});  // a parity or framing error
    EXPECT_EQ(slave.ReadCommand(command, 0), sork::ReadStatus::Error);
    EXPECT_EQ(line.sent, Line{sork::kStatusFailure});
}

TEST(SlaveLink, ChecksumsOfTheSlavesData) {
    struct Case {
        Line data;
        Line onLine;
    };
    // The checksum is the XOR of the data and starts at two bytes: 5, 1, 6 is followed by 5 ^ 1 ^
    // 6 = 2.
    const Case cases[] = {
        {{0xE0}, {0xE0}},                    // one byte: no checksum
        {{0x55, 0xAA}, {0x55, 0xAA, 0xFF}},  // two bytes: checksum
        {{5, 1, 6}, {5, 1, 6, 5 ^ 1 ^ 6}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        MemoryLine line;
        sork::SlaveLink slave(line);
        EXPECT_TRUE(slave.SendData(c.data.data(), c.data.size()));
        EXPECT_EQ(line.sent, c.onLine);
    }
    MemoryLine line;
    sork::SlaveLink slave(line);
    const Line data = {1, 2};
    // The third argument is XORed into the checksum, so 1 ^ 2 = 3 goes out as 0xFC.
    slave.SendData(data.data(), data.size(), 0xFF);
    EXPECT_EQ(line.sent, (Line{1, 2, static_cast<std::uint8_t>(3 ^ 0xFF)}));
}

TEST(SlaveLink, MastersData) {
    struct Case {
        const char* what;
        Line onLine;
        std::size_t n;
        bool ok;
    };
    // The rule differs from the sending side: two received bytes have no checksum, four do, here 4
    // ^ 1 = 5.
    const Case cases[] = {
        {"two bytes carry no checksum", {0x55, 0xAA}, 2, true},
        {"header with its checksum", {4, 0, 1, 0, 5}, 4, true},
        {"wrong checksum", {4, 0, 1, 0, 4}, 4, false},
        {"checksum missing", {4, 0, 1, 0}, 4, false},
        {"byte missing", {0x55}, 2, false},
    };
    for (const Case& c : cases) {
        MemoryLine line;
        line.Give(c.onLine);
        sork::SlaveLink slave(line);
        Line got(c.n);
        EXPECT_EQ(slave.ReceiveData(got.data(), c.n), c.ok) << c.what;
        EXPECT_TRUE(line.sent.empty()) << c.what;  // nothing is answered here
    }
    MemoryLine line;
    line.Give({1});
    // The byte count is right, but one byte marked as damaged is enough to fail the whole
    // reception.
    line.incoming.push_back({2, sork::ReadStatus::Error});
    sork::SlaveLink slave(line);
    Line got(2);
    EXPECT_FALSE(slave.ReceiveData(got.data(), 2));
}

}  // namespace
