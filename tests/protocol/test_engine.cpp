// The master engine over a real pseudo-terminal pair with a scripted unit on the far end, byte for
// byte: the status wait, answers with and without checksum, writes, failures and block transfers.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "protocol/Constants.h"
#include "protocol/KMaster.h"
#include "protocol/Pci.h"
#include "protocol/Status.h"
#include "tests/support/Pty.h"
#include "tests/support/ScriptedPeer.h"
#include "tests/support/UnitBlockSteps.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using kit::test::PeerStep;
using kit::test::ScriptedPeer;
using Clock = std::chrono::steady_clock;

struct EngineOnPty : ::testing::Test {
    kit::test::PtyPair line;
    sork::PCI pci;
    sork::KMASTER master{&pci, 500};

    void SetUp() override {
        pci.SetDevicePath(line.SlavePath());
        ASSERT_EQ(pci.Open(), sork::kOpenOk);
        // Long enough for the peer's thread to answer on a loaded machine; only the exchanges
        // that are meant to go unanswered wait it out.
        master.Setup(&pci, 1000, true);
    }

    // Bytes the engine sent after the script ended (nothing is expected).
    Bytes Leftover() { return line.Drain(80); }
};

// The records of a traffic line, each "#ms > sent < received".
std::vector<std::string> Records(const std::string& traffic) {
    std::vector<std::string> out;
    const std::regex record("#[0-9]+ >((?:[ 0-9a-f]{2} )*) <((?:[ 0-9a-f]{2} )*)");
    for (auto it = std::sregex_iterator(traffic.begin(), traffic.end(), record);
         it != std::sregex_iterator(); ++it) {
        out.push_back(it->str());
    }
    std::string joined;
    for (const std::string& r : out) joined += r;
    EXPECT_EQ(joined, traffic) << "the traffic line is records and nothing else";
    return out;
}

// "#ms" cut off, for records whose wait time varies.
std::string WithoutWait(const std::string& record) {
    return record.substr(record.find(' '));
}

TEST_F(EngineOnPty, SilentLineTimesOutWithStatusSixAndTheWaitInTheRecord) {
    master.Setup(&pci, 200, true);
    const auto start = Clock::now();
    EXPECT_FALSE(master.Request(0x14, 0, nullptr, 1, sork::kDirFromSlave));
    // The time-out counts whole milliseconds of the tick count, which may start just before a
    // tick: up to one millisecond less of real time.
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(199));
    EXPECT_EQ(master.GetStatus(), sork::kStatusFailure);
    EXPECT_GE(master.Engine().StatusWait(), 200);
    EXPECT_EQ(master.Traffic(), "#" + std::to_string(master.Engine().StatusWait()) + " >14  <");
    EXPECT_EQ(line.Read(1), (Bytes{0x14}));
}

TEST_F(EngineOnPty, StatusThatComesLateWithinTheTimeOutIsTaken) {
    master.Setup(&pci, 1000, true);
    ScriptedPeer peer(line, {{1, {0x00, 0xE0}, 150}});
    EXPECT_TRUE(master.Request(0x14, 0, nullptr, 1, sork::kDirFromSlave));
    EXPECT_EQ(master.GetStatus(), 0);
    EXPECT_GE(master.Engine().StatusWait(), 140);
    EXPECT_EQ(peer.Join(), (Bytes{0x14}));
}

TEST_F(EngineOnPty, OneByteAnswerHasNoChecksum) {
    // A byte after the data is not taken for a checksum: 0x77 would not match 0xE0.
    ScriptedPeer peer(line, {{1, {0x00, 0xE0, 0x77}}});
    EXPECT_TRUE(master.Request(0x14, 0, nullptr, 1, sork::kDirFromSlave));
    EXPECT_EQ(master.GetStatus(), 0);
    EXPECT_EQ(master.Answer(), (Bytes{0xE0}));
    EXPECT_EQ(WithoutWait(master.Traffic()), " >14  < 0 e0 ");
    EXPECT_EQ(peer.Join(), (Bytes{0x14}));
}

TEST_F(EngineOnPty, TwoByteAnswerCarriesAChecksum) {
    struct Case {
        Bytes reply;
        int status;
    };
    const Case cases[] = {
        {{0x00, 0x34, 0x12, 0x26}, 0},
        {{0x00, 0x34, 0x12, 0x27}, sork::kStatusFailure},  // checksum mismatch
        {{0x00, 0x34, 0x12}, sork::kStatusFailure},        // checksum missing
        {{0x00, 0x34}, sork::kStatusFailure},              // data byte missing
    };
    for (const Case& c : cases) {
        ScriptedPeer peer(line, {{1, c.reply}});
        EXPECT_EQ(master.Request(0x16, 0, nullptr, 2, sork::kDirFromSlave),
                  c.status != sork::kStatusFailure);
        EXPECT_EQ(master.GetStatus(), c.status);
        if (c.status == 0) {
            EXPECT_EQ(master.Answer(), (Bytes{0x34, 0x12}));
        }
        EXPECT_EQ(peer.Join(), (Bytes{0x16}));
    }
}

TEST_F(EngineOnPty, MissingDataByteGivesSix) {
    // Level of channel 3: three data bytes and a checksum expected, one comes.
    ScriptedPeer peer(line, {{1, {0x00, 0x3D}}});
    EXPECT_FALSE(master.Request(0x20, 3, nullptr, 3, sork::kDirFromSlave));
    EXPECT_EQ(master.GetStatus(), sork::kStatusFailure);
    EXPECT_EQ(peer.Join(), (Bytes{0x23}));
    EXPECT_EQ(WithoutWait(master.Traffic()), " >23  < 0 3d ");
}

TEST_F(EngineOnPty, WritesSendChecksumFromThreeBytesOn) {
    struct Case {
        Bytes data;
        Bytes onLine;  // what follows the command byte
    };
    const Case cases[] = {
        {{0x55, 0xAA}, {0x55, 0xAA}},                                // 2 bytes: none
        {{0x10, 0x00, 0x02, 0x00}, {0x10, 0x00, 0x02, 0x00, 0x12}},  // the header: one
        {{0x01, 0x02, 0x04}, {0x01, 0x02, 0x04, 0x07}},
    };
    for (const Case& c : cases) {
        ScriptedPeer peer(line, {{1, {0x00}}, {c.onLine.size(), {0x00}}});
        EXPECT_TRUE(master.Request(0x03, 0, c.data.data(),
                                   static_cast<std::uint32_t>(c.data.size()), sork::kDirToSlave));
        EXPECT_EQ(master.GetStatus(), 0);
        Bytes expected = {0x03};
        expected.insert(expected.end(), c.onLine.begin(), c.onLine.end());
        EXPECT_EQ(peer.Join(), expected);
        EXPECT_TRUE(Leftover().empty());
        EXPECT_TRUE(master.Answer().empty());
    }
}

TEST_F(EngineOnPty, SecondStatusOfAWriteIsTheResult) {
    const Bytes data = {1, 2, 3};
    ScriptedPeer peer(line, {{1, {0x00}}, {4, {0x04}}});
    EXPECT_TRUE(master.Request(0x03, 0, data.data(), 3, sork::kDirToSlave));
    EXPECT_EQ(master.GetStatus(), sork::kStatusNotReady);
    peer.Join();
    // No second status at all is a failure.
    ScriptedPeer silent(line, {{1, {0x00}}, {4, {}}});
    EXPECT_FALSE(master.Request(0x03, 0, data.data(), 3, sork::kDirToSlave));
    EXPECT_EQ(master.GetStatus(), sork::kStatusFailure);
}

TEST_F(EngineOnPty, NonZeroStatusEndsTheExchange) {
    // A read: the data bytes that follow anyway are not read; a write: no data is sent.
    ScriptedPeer reader(line, {{1, {0xFE, 0x01, 0x02, 0x03, 0x00}}});
    EXPECT_TRUE(master.Request(0x80, 2, nullptr, 3, sork::kDirFromSlave));
    EXPECT_EQ(master.GetStatus(), sork::kStatusInitialising);
    EXPECT_EQ(WithoutWait(master.Traffic()), " >82  <fe ");
    EXPECT_EQ(reader.Join(), (Bytes{0x82}));

    const Bytes data = {9, 9, 9, 9};
    ScriptedPeer writer(line, {{1, {0x0C}}});
    EXPECT_TRUE(master.Request(0x01, 0, data.data(), 4, sork::kDirToSlave));
    EXPECT_EQ(master.GetStatus(), sork::kStatusUnknownCommand);
    EXPECT_EQ(writer.Join(), (Bytes{0x01}));
    EXPECT_TRUE(Leftover().empty());
}

TEST_F(EngineOnPty, StaleInputIsPurgedBeforeTheCommand) {
    line.Write({0x00, 0x99});
    ASSERT_TRUE(line.WaitQueued(2));
    ScriptedPeer peer(line, {{1, {0x00, 0x5A}}});
    EXPECT_TRUE(master.Request(0x10, 0, nullptr, 1, sork::kDirFromSlave));
    EXPECT_EQ(master.Answer(), (Bytes{0x5A}));
}

TEST_F(EngineOnPty, CommandWithoutDataReadsOnlyTheStatus) {
    ScriptedPeer peer(line, {{1, {0x00, 0x42}}});
    EXPECT_TRUE(master.Request(0x0F, 0, nullptr, 0, sork::kDirFromSlave));
    EXPECT_EQ(master.GetStatus(), 0);
    EXPECT_TRUE(master.Answer().empty());
    EXPECT_EQ(WithoutWait(master.Traffic()), " > f  < 0 ");
}

// The unit's handshake word and the block's direction of a transfer.
struct Transfer {
    std::uint16_t word;
    std::uint8_t direction;
};

// What the master must send for the same transfer.
Bytes MasterBlock(std::uint8_t command, const Transfer& transfer, const Bytes& block) {
    const auto [word, direction] = transfer;
    Bytes out = {command};
    if (word == sork::kReadyWord) {
        out.push_back(command);
    } else {
        out.insert(out.end(), {command, 0x55, 0xAA, command, 0x55, 0xAA});
    }
    const auto n = static_cast<std::uint16_t>(block.size());
    const Bytes header = {static_cast<std::uint8_t>(n & 0xFF), static_cast<std::uint8_t>(n >> 8),
                          direction, 0x00};
    out.push_back(command);
    out.insert(out.end(), header.begin(), header.end());
    out.push_back(static_cast<std::uint8_t>(header[0] ^ header[1] ^ header[2] ^ header[3]));
    out.push_back(command);
    if (direction == sork::kDirToSlave) {
        std::uint8_t sum = 0;
        for (std::uint8_t b : block) sum ^= b;
        out.insert(out.end(), block.begin(), block.end());
        if (block.size() >= 3) out.push_back(sum);
    }
    return out;
}

TEST_F(EngineOnPty, BlockTransferThroughBothHandshakesInBothDirections) {
    Bytes block(300);
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::uint8_t>(i * 7 + 1);
    block[5] = 0xFF;  // a valid 0xFF must pass the parity-marked input
    struct Case {
        std::uint16_t word;
        std::uint8_t direction;
        std::size_t records;
    };
    const Case cases[] = {
        {sork::kReadyWord, sork::kDirFromSlave, 4},
        {sork::kReadyWord, sork::kDirToSlave, 4},
        {sork::kConfirmWord, sork::kDirFromSlave, 5},
        {sork::kConfirmWord, sork::kDirToSlave, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.word) + " direction " + std::to_string(c.direction));
        const Bytes header = {0x2C, 0x01, c.direction, 0x00};
        ScriptedPeer peer(line, kit::test::UnitBlockSteps(c.word, header, c.direction, block));
        EXPECT_TRUE(master.BlockTransfer(0x03, 0, block.data(), 300, c.direction));
        EXPECT_EQ(master.GetStatus(), 0);
        EXPECT_TRUE(peer.Complete());
        EXPECT_EQ(peer.Join(), MasterBlock(0x03, {c.word, c.direction}, block));
        EXPECT_EQ(Records(master.Traffic()).size(), c.records);
        if (c.direction == sork::kDirFromSlave) {
            EXPECT_EQ(master.Answer(), block);
        } else {
            EXPECT_TRUE(master.Answer().empty());
        }
        EXPECT_TRUE(Leftover().empty());
    }
}

TEST_F(EngineOnPty, BlockTransferOfNoBytesIsTheActivation) {
    ScriptedPeer peer(
        line, kit::test::UnitBlockSteps(sork::kReadyWord, {0, 0, 2, 0}, sork::kDirToSlave, {}));
    EXPECT_TRUE(master.BlockTransfer(0x0E, 0, nullptr, 0, sork::kDirToSlave));
    EXPECT_EQ(master.GetStatus(), 0);
    EXPECT_EQ(peer.Join(), MasterBlock(0x0E, {sork::kReadyWord, sork::kDirToSlave}, {}));
    EXPECT_EQ(WithoutWait(Records(master.Traffic()).back()), " > e  < 0 ");
}

TEST_F(EngineOnPty, HandshakeAndLaterStepsThatDoNotGoOn) {
    // Each step of a block transfer answered otherwise than a good unit does: a step that fails
    // (status 6, a wrong word) sends the abort command; a status other than 0 and 6 on the
    // handshake ends the transfer with it and sends nothing more; later steps go on after one.
    const Bytes ready = {0x00, 0xAA, 0x55, 0xFF};    // the ready word, 0x55AA
    const Bytes confirm = {0x00, 0x55, 0xAA, 0xFF};  // the confirmation word, 0xAA55
    const Bytes two = {7, 8};
    struct Case {
        const char* what;
        std::uint8_t code;
        std::uint8_t direction;
        Bytes data;  // what the master sends, or the length of what it reads
        std::vector<PeerStep> steps;
        bool result;
        int status;
        Bytes heard;
        std::vector<std::string> records;  // without their wait; empty: not checked
    };
    const Case cases[] = {
        {"a word that is neither",
         0x01,
         sork::kDirFromSlave,
         Bytes(16),
         {{1, {0x00, 0x34, 0x12, 0x26}}, {1, {0x00}}},
         false,
         sork::kStatusFailure,
         {0x01, 0x0F},
         {" > 1  < 0 34 12 26 ", " > f  < 0 "}},
        {"a second word that is not the ready word",
         0x01,
         sork::kDirFromSlave,
         Bytes(16),
         {{1, ready}, {1, confirm}, {1, {0x00}}},
         false,
         sork::kStatusFailure,
         {0x01, 0x01, 0x0F},
         {}},
        {"no answer to the first step",
         0x03,
         sork::kDirFromSlave,
         Bytes(100),
         {{1, {}}, {1, {0x00}}},
         false,
         sork::kStatusFailure,
         {0x03, 0x0F},
         {" > 3  <", " > f  < 0 "}},
        {"no status after the first echo of the confirmation word",
         0x03,
         sork::kDirFromSlave,
         Bytes(100),
         {{1, confirm}, {1, {0x00}}, {2, {}}, {1, {0x00}}},
         false,
         sork::kStatusFailure,
         {0x03, 0x03, 0x55, 0xAA, 0x0F},
         {}},
        {"no status after the header",
         0x03,
         sork::kDirToSlave,
         two,
         {{1, ready}, {1, ready}, {1, {0x00}}, {5, {}}, {1, {0x00}}},
         false,
         sork::kStatusFailure,
         {0x03, 0x03, 0x03, 0x02, 0x00, 0x02, 0x00, 0x00, 0x0F},
         {}},
        {"a block that stops in the middle",
         0x01,
         sork::kDirFromSlave,
         Bytes(16),
         {{1, ready}, {1, ready}, {1, {0x00}}, {5, {0x00}}, {1, {0x00, 1, 2, 3}}, {1, {0x00}}},
         false,
         sork::kStatusFailure,
         {0x01, 0x01, 0x01, 0x10, 0x00, 0x01, 0x00, 0x11, 0x01, 0x0F},
         {}},
        {"unknown command on the first step",
         0x08,
         sork::kDirFromSlave,
         Bytes(2),
         {{1, {0x0C}}},
         true,
         sork::kStatusUnknownCommand,
         {0x08},
         {" > 8  < c "}},
        {"initialising on the second ready word",
         0x08,
         sork::kDirFromSlave,
         Bytes(2),
         {{1, ready}, {1, {0xFE}}},
         true,
         sork::kStatusInitialising,
         {0x08, 0x08},
         {}},
        {"not ready on the header, the block still follows",
         0x03,
         sork::kDirToSlave,
         two,
         {{1, ready}, {1, ready}, {1, {0x04}}, {1, {0x00}}, {2, {0x00}}},
         true,
         sork::kStatusReady,
         {0x03, 0x03, 0x03, 0x03, 7, 8},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedPeer peer(line, c.steps);
        const auto n = static_cast<std::uint32_t>(c.data.size());
        EXPECT_EQ(master.BlockTransfer(c.code, 0, c.data.data(), n, c.direction), c.result);
        EXPECT_EQ(master.GetStatus(), c.status);
        EXPECT_EQ(peer.Join(), c.heard);
        EXPECT_TRUE(Leftover().empty());
        if (!c.records.empty()) {
            std::vector<std::string> records;
            for (const std::string& r : Records(master.Traffic()))
                records.push_back(WithoutWait(r));
            EXPECT_EQ(records, c.records);
        }
    }
}

// The operator's stop while the unit is silent at a status byte, with the longest time-out the
// loader takes: the wait ends at once, the abort still goes out (its answer waited for briefly)
// and the transfer fails with status 6. While the stop stays set nothing more is sent; cleared,
// the engine works as before.
TEST_F(EngineOnPty, StopEndsTheStatusWaitAndSendsTheAbort) {
    const Bytes ready = {0x00, 0xAA, 0x55, 0xFF};
    std::atomic<bool> stop{false};
    master.SetStop(&stop);
    master.Setup(&pci, 600000, true);
    ScriptedPeer peer(line, {{1, ready}, {1, {}}, {1, {0x00}}});
    std::thread operatorHand([&stop] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        stop.store(true);
    });
    const auto start = Clock::now();
    Bytes block(16);
    EXPECT_FALSE(master.BlockTransfer(0x03, 0, block.data(), 16, sork::kDirFromSlave));
    const auto took = Clock::now() - start;
    operatorHand.join();
    EXPECT_LT(took, std::chrono::seconds(20)) << "the stop did not end the status wait";
    EXPECT_EQ(master.GetStatus(), sork::kStatusFailure);
    EXPECT_EQ(peer.Join(), (Bytes{0x03, 0x03, 0x0F}));
    const std::vector<std::string> records = Records(master.Traffic());
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(WithoutWait(records[2]), " > f  < 0 ");
    EXPECT_EQ(master.Engine().Timeout(), 600000) << "the time-out is back after the abort";

    EXPECT_FALSE(master.Request(0x07, 0, nullptr, 3, sork::kDirFromSlave));
    EXPECT_FALSE(master.BlockTransfer(0x03, 0, block.data(), 16, sork::kDirFromSlave));
    EXPECT_EQ(master.GetStatus(), sork::kStatusFailure);
    EXPECT_TRUE(Leftover().empty());

    stop.store(false);
    master.Setup(&pci, 1000, true);
    ScriptedPeer again(line, {{1, {0x00, 1, 2, 3, 0x00}}});
    EXPECT_TRUE(master.Request(0x07, 0, nullptr, 3, sork::kDirFromSlave));
    EXPECT_EQ(master.Answer(), (Bytes{1, 2, 3}));
    EXPECT_EQ(again.Join(), (Bytes{0x07}));
}

TEST_F(EngineOnPty, BlockLongerThanTheHeaderCarriesIsRefusedBeforeAnyByte) {
    const Bytes data(sork::kMaxBlockLength + 1, 0x11);
    EXPECT_FALSE(master.BlockTransfer(0x03, 0, data.data(), static_cast<std::uint32_t>(data.size()),
                                      sork::kDirToSlave));
    EXPECT_EQ(master.GetStatus(), sork::kStatusFailure);
    EXPECT_TRUE(Leftover().empty());
}

TEST_F(EngineOnPty, TracingOffLeavesTheTrafficEmpty) {
    master.Setup(&pci, 1000, false);
    ScriptedPeer peer(line, {{1, {0x00, 0xE0}}});
    EXPECT_TRUE(master.Request(0x14, 0, nullptr, 1, sork::kDirFromSlave));
    EXPECT_EQ(master.Answer(), (Bytes{0xE0}));
    EXPECT_EQ(master.Traffic(), "");
    EXPECT_TRUE(master.Engine().Sent().empty());
}

TEST(Engine, PortThatCannotBeOpenedFailsAtOnce) {
    sork::PCI pci;
    pci.SetDevicePath("/nonexistent/tty");
    sork::KMASTER master(&pci, 500);
    master.Setup(&pci, 2000, true);
    const auto start = Clock::now();
    EXPECT_FALSE(master.Request(0x14, 0, nullptr, 1, sork::kDirFromSlave));
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1000));
    EXPECT_EQ(master.GetStatus(), sork::kStatusFailure);
}

}  // namespace
