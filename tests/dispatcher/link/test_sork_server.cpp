// kordo's slave engine: which commands it answers, and the bytes of each answer, on an in-memory
// line (where line errors can be made) and on a pseudo-terminal through the UART driver.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

#include "dispatcher/link/SorkServer.h"
#include "dispatcher/link/Uart.h"
#include "protocol/Checksum.h"
#include "protocol/Constants.h"
#include "protocol/Status.h"
#include "tests/support/MemoryLine.h"
#include "tests/support/Pty.h"

namespace {

using kit::test::Line;
using kit::test::MemoryLine;

// Answers the data requests (class 2) with the status and bytes it was given; a code can be
// moved to another direction and length, as a derived server may.
class TestServer final : public kordo::SORK_SRVR {
public:
    using kordo::SORK_SRVR::SORK_SRVR;

    bool Accept(const sork::CMD_ENTRY& descriptor, std::uint8_t& length,
                std::uint8_t& direction) override {
        if (descriptor.cls != sork::kClassData) return false;
        const auto moved = reroute.find(descriptor.code);
        if (moved != reroute.end()) {
            direction = moved->second.first;
            length = moved->second.second;
        }
        return true;
    }
    int Answer(const sork::CMD_ENTRY& descriptor, std::uint8_t address,
               sork::Bytes& data) override {
        answered.emplace_back(descriptor.code, address);
        received = data;
        for (std::size_t i = 0; i < data.size() && i < reply.size(); ++i) data[i] = reply[i];
        return status;
    }

    std::map<std::uint8_t, std::pair<std::uint8_t, std::uint8_t>> reroute;  // direction, length
    int status = sork::kStatusReady;
    Line reply;
    Line received;
    std::vector<std::pair<std::uint8_t, std::uint8_t>> answered;  // code, address
};

Line withChecksum(Line bytes) {
    bytes.push_back(sork::Checksum(bytes.data(), bytes.size()));
    return bytes;
}

Line sixteen() {
    Line b;
    for (int i = 0; i < 16; ++i) b.push_back(static_cast<std::uint8_t>(0xB7 - i));
    return b;
}

struct Case {
    std::string name;
    Line fromMaster;
    Line reply;
    int status;
    std::map<std::uint8_t, std::pair<std::uint8_t, std::uint8_t>> reroute;
    Line answer;    // what the engine sends
    bool answered;  // Answer was asked
    Line received;  // the block Answer found
};

std::vector<Case> cases() {
    Line config = sixteen();
    Line configAnswer = withChecksum(config);
    configAnswer.insert(configAnswer.begin(), 0x00);
    return {
        {"class 0 in kordo's table", {0x04}, {}, 0, {}, {0x0C}, false, {}},
        {"class 1", {0x02}, {}, 0, {}, {0x0C}, false, {}},
        {"class 1 of the main table", {0x90}, {}, 0, {}, {0x0C}, false, {}},
        {"code of sub-table 1 without a command", {0x1F}, {}, 0, {}, {0x0C}, false, {}},
        {"state: one byte, no checksum", {0x14}, {0xE0}, 0, {}, {0x00, 0xE0}, true, {0}},
        {"configuration: 16 bytes and checksum",
         {0x11},
         config,
         0,
         {},
         configAnswer,
         true,
         Line(16, 0)},
        {"level of channel 3",
         {0x23},
         {0x3D, 0x02, 0x08},
         0,
         {},
         {0x00, 0x3D, 0x02, 0x08, 0x3D ^ 0x02 ^ 0x08},
         true,
         Line(3, 0)},
        {"no data", {0x0C}, {}, 0, {}, {0x00}, true, {}},
        {"a status without data", {0x22}, {1, 2, 3}, 255, {}, {0xFF}, true, Line(3, 0)},
        {"status 254 to a state request", {0x14}, {0xE0}, 254, {}, {0xFE}, true, {0}},
        {"to the slave, 2 bytes: no checksum",
         {0x14, 0xAB, 0xCD},
         {},
         0,
         {{0x14, {sork::kDirToSlave, 2}}},
         {0x00, 0x00},
         true,
         {0xAB, 0xCD}},
        {"to the slave, 3 bytes: checksum",
         {0x14, 1, 2, 4, 1 ^ 2 ^ 4},
         {},
         0,
         {{0x14, {sork::kDirToSlave, 3}}},
         {0x00, 0x00},
         true,
         {1, 2, 4}},
        {"to the slave, answered with a status",
         {0x14, 1, 2, 4, 7},
         {},
         12,
         {{0x14, {sork::kDirToSlave, 3}}},
         {0x00, 0x0C},
         true,
         {1, 2, 4}},
        {"to the slave, wrong checksum: nothing more",
         {0x14, 1, 2, 4, 0},
         {},
         0,
         {{0x14, {sork::kDirToSlave, 3}}},
         {0x00},
         false,
         {}},
        {"to the slave, a byte missing: nothing more",
         {0x14, 1},
         {},
         0,
         {{0x14, {sork::kDirToSlave, 3}}},
         {0x00},
         false,
         {}},
        // As the master reads it: without data there is no data phase, so one status ends it.
        {"to the slave, no bytes: one status",
         {0x14},
         {},
         0,
         {{0x14, {sork::kDirToSlave, 0}}},
         {0x00},
         true,
         {}},
        {"by the caller: status only",
         {0x14},
         {0xE0},
         0,
         {{0x14, {sork::kDirByCaller, 1}}},
         {0x00},
         true,
         {0}},
        {"no command byte", {}, {}, 0, {}, {0x06}, false, {}},
    };
}

TEST(SorkServer, AnswersOnAnInMemoryLine) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        MemoryLine line;
        TestServer server(line);
        EXPECT_EQ(line.purges, 1);  // the port is initialised when the engine is made
        server.reply = c.reply;
        server.status = c.status;
        server.reroute = c.reroute;
        line.Give(c.fromMaster);
        server.HandleRequest();
        EXPECT_EQ(line.sent, c.answer);
        EXPECT_EQ(!server.answered.empty(), c.answered);
        if (c.answered) {
            EXPECT_EQ(server.received, c.received);
        }
        EXPECT_TRUE(line.incoming.empty());
    }
}

TEST(SorkServer, StatusOfTheRequest) {
    MemoryLine line;
    TestServer server(line);
    line.Give({0x90});
    server.HandleRequest();
    EXPECT_EQ(server.Status(), sork::kStatusUnknownCommand);

    server.reroute[0x14] = {sork::kDirToSlave, 3};
    line.Give({0x14, 1, 2, 4, 0});  // wrong checksum
    server.HandleRequest();
    EXPECT_EQ(server.Status(), sork::kStatusFailure);

    server.status = 0x104;  // only the low byte goes on the line
    line.sent.clear();
    line.Give({0x21});
    server.HandleRequest();
    EXPECT_EQ(line.sent, Line{0x04});
    ASSERT_EQ(server.answered.size(), 1U);
    EXPECT_EQ(server.answered[0], (std::pair<std::uint8_t, std::uint8_t>{0x20, 1}));
}

TEST(SorkServer, CommandByteWithALineErrorIsAnswered6) {
    MemoryLine line;
    TestServer server(line);
    line.GiveError(0x14);
    line.Give({0x14});
    server.HandleRequest();
    EXPECT_EQ(line.sent, Line{sork::kStatusFailure});
    EXPECT_TRUE(server.answered.empty());
    // The next request starts afresh.
    server.reply = {0xE0};
    server.HandleRequest();
    EXPECT_EQ(line.sent, (Line{sork::kStatusFailure, 0x00, 0xE0}));
}

TEST(SorkServer, DataByteWithALineErrorEndsTheRequestSilently) {
    MemoryLine line;
    TestServer server(line);
    server.reroute[0x14] = {sork::kDirToSlave, 2};
    line.Give({0x14, 0x01});
    line.GiveError(0x02);
    server.HandleRequest();
    EXPECT_EQ(line.sent, Line{0x00});
    EXPECT_TRUE(server.answered.empty());
    EXPECT_EQ(server.Status(), sork::kStatusFailure);
}

// The same engine through the UART driver on a pseudo-terminal: the test writes the master's
// bytes first and reads the answer on the master side.
TEST(SorkServer, AnswersOverAPseudoTerminal) {
    for (const Case& c : cases()) {
        if (c.fromMaster.empty()) continue;  // a silent line is waited out in the UART tests
        SCOPED_TRACE(c.name);
        kit::test::PtyPair pty;
        kordo::Uart uart(0, pty.SlavePath());
        TestServer server(uart);
        ASSERT_TRUE(uart.IsOpen());
        server.reply = c.reply;
        server.status = c.status;
        server.reroute = c.reroute;
        pty.Write(c.fromMaster);
        server.HandleRequest();
        EXPECT_EQ(pty.Drain(50), c.answer);
    }
}

TEST(SorkServer, BytesMarkedByTheLineArriveWhole) {
    // 0xFF is doubled by the kernel when line errors are marked; the driver reads it as one byte.
    kit::test::PtyPair pty;
    kordo::Uart uart(0, pty.SlavePath());
    TestServer server(uart);
    server.reroute[0x14] = {sork::kDirToSlave, 3};
    pty.Write({0x14, 0xFF, 0x00, 0xFF, 0x00});
    server.HandleRequest();
    EXPECT_EQ(server.received, (Line{0xFF, 0x00, 0xFF}));
    EXPECT_EQ(pty.Drain(50), (Line{0x00, 0x00}));
}

}  // namespace
