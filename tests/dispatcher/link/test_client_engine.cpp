// kordo's master engine on an in-memory line: the command byte from kordo's table, the status
// and data rules, line errors, and a block read to its end after a byte did not come.
#include <gtest/gtest.h>

#include <string>

#include "dispatcher/link/ClientEngine.h"
#include "protocol/Status.h"
#include "tests/support/MemoryLine.h"

namespace {

using kit::test::Line;
using kit::test::MemoryLine;

TEST(ClientEngine, Requests) {
    struct Case {
        std::string name;
        std::uint8_t code, address;
        Line reply;
        int errorAt;  // index into reply of a byte that comes with a line error, or -1
        int status;
        Line sent;
        Line answer;
        int reads;  // the engine waits out every byte of the block, missing ones too
    };
    const Case cases[] = {
        {"level of channel 3",
         0x20,
         2,
         {0x00, 0x3D, 0x02, 0x08, 0x37},
         -1,
         0,
         {0x22},
         {0x3D, 0x02, 0x08},
         5},
        {"state takes no address", 0x14, 9, {0x00, 0xE0}, -1, 0, {0x14}, {0xE0}, 2},
        {"a status without data", 0x20, 1, {0x04}, -1, 4, {0x21}, {0, 0, 0}, 1},
        {"wrong checksum", 0x20, 0, {0x00, 1, 2, 3, 0xFF}, -1, 6, {0x20}, {1, 2, 3}, 5},
        {"status with a line error", 0x10, 0, {0x00, 0x5A}, 0, 6, {0x10}, {0}, 1},
        {"data byte with a line error", 0x16, 0, {0x00, 1, 2, 3}, 1, 6, {0x16}, {1, 2}, 4},
        {"bytes missing are read to the end",
         0x30,
         1,
         {0x00, 0x8B},
         -1,
         6,
         {0x31},
         {0x8B, 0, 0, 0},
         6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryLine line;
        kordo::ClientEngine engine(line, 500);
        line.Give({0x99});  // stale input, dropped before the command byte goes out
        line.Answer(c.reply, c.errorAt);
        EXPECT_EQ(engine.DataRequest(c.code, c.address), c.status);
        EXPECT_EQ(line.sent, c.sent);
        EXPECT_EQ(engine.Answer(), c.answer);
        EXPECT_EQ(line.reads, c.reads);
        EXPECT_EQ(line.purges, 1);
    }
}

TEST(ClientEngine, EveryExchangeStartsByInitialisingThePort) {
    MemoryLine line;
    kordo::ClientEngine engine(line, 500);
    line.Give({0x77});  // left over from an earlier exchange
    // The purge drops it; nothing else comes, so the status wait runs out.
    EXPECT_EQ(engine.DataRequest(0x10, 0), sork::kStatusFailure);
    EXPECT_EQ(line.purges, 1);
    EXPECT_EQ(line.reads, 0);  // a status that never came is not read as a byte
    EXPECT_EQ(line.sent, Line{0x10});
}

TEST(ClientEngine, OnlyDataRequestsAreSent) {
    MemoryLine line;
    kordo::ClientEngine engine(line, 500);
    for (std::uint8_t code : {0x01, 0x0F, 0x90, 0xA0, 0xC0, 0xE0, 0x12}) {
        EXPECT_EQ(engine.DataRequest(code, 0), sork::kStatusUnknownCommand) << int(code);
    }
    EXPECT_TRUE(line.sent.empty());
    EXPECT_EQ(line.purges, 0);
}

}  // namespace
