// The master engine over an in-memory line, for what a pseudo-terminal cannot show: bytes that
// arrive with a line error, a status wait driven by ByteReady, byte logs kept by overriding the
// byte operations, and the progress of a block.
#include <gtest/gtest.h>

#include <deque>
#include <utility>
#include <vector>

#include "protocol/Constants.h"
#include "protocol/KMaster.h"
#include "protocol/SorkClient.h"
#include "protocol/Status.h"
#include "protocol/Timer.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Answers are queued up front; every byte carries its read status. An empty queue reads as
// nothing arrived, at once.
class MemoryLine : public sork::ByteChannel {
public:
    void Queue(const Bytes& bytes, sork::ReadStatus status = sork::ReadStatus::Ok) {
        for (std::uint8_t b : bytes) inbound_.emplace_back(b, status);
    }
    bool WriteByte(std::uint8_t byte) override {
        ++writes;
        if (takes >= 0 && static_cast<long>(written.size()) >= takes) return false;
        written.push_back(byte);
        return true;
    }
    std::uint8_t ReadByte(sork::ReadStatus& status) override {
        ++reads;
        if (inbound_.empty()) {
            status = sork::ReadStatus::Nothing;
            return 0;
        }
        auto [byte, s] = inbound_.front();
        inbound_.pop_front();
        status = s;
        return s == sork::ReadStatus::Ok || s == sork::ReadStatus::Error ? byte : 0;
    }
    void Purge() override { ++purges; }
    bool ByteReady() override { return !inbound_.empty(); }

    Bytes written;
    long takes = -1;  // the line takes no more bytes once it has this many; negative: no limit
    int writes = 0;
    int reads = 0;
    int purges = 0;

private:
    std::deque<std::pair<std::uint8_t, sork::ReadStatus>> inbound_;
};

TEST(EngineOverMemory, LineErrorOnAnyByteGivesSix) {
    struct Case {
        const char* what;
        Bytes before;
        Bytes bad;
        Bytes after;
    };
    const Case cases[] = {
        {"status byte", {}, {0x00}, {0x34, 0x12, 0x26}},
        {"data byte", {0x00, 0x34}, {0x12}, {0x26}},
        {"checksum", {0x00, 0x34, 0x12}, {0x26}, {}},
    };
    for (const Case& c : cases) {
        MemoryLine line;
        line.Queue(c.before);
        line.Queue(c.bad, sork::ReadStatus::Error);
        line.Queue(c.after);
        Bytes answer;
        sork::SORK_CLNT engine(&line, &answer, 50);
        EXPECT_EQ(engine.Transact(0x16, 0, nullptr, 2, sork::kDirFromSlave), sork::kStatusFailure)
            << c.what;
        EXPECT_EQ(line.purges, 1);
        EXPECT_EQ(line.written, (Bytes{0x16}));
    }
}

TEST(EngineOverMemory, BlockThatFallsSilentIsGivenUpAtTheFirstMissingByte) {
    // Waiting out every byte of a long block on a silent line would hold the loader for minutes.
    MemoryLine line;
    line.Queue({0x00, 0x11, 0x22});
    Bytes answer;
    sork::SORK_CLNT engine(&line, &answer, 50);
    EXPECT_EQ(engine.Transact(0x03, 0, nullptr, 1000, sork::kDirFromSlave), sork::kStatusFailure);
    EXPECT_EQ(line.reads, 4);  // status, two data bytes, the one that did not come
}

TEST(EngineOverMemory, BlockToALineThatTakesNoMoreEndsAtTheFirstRefusedByte) {
    // The unit stopped reading: each refused byte costs the channel its wait, so the block must
    // end there, without its checksum and without waiting for a status that cannot come.
    for (const long takes : {1L, 2L, 500L, 1001L}) {
        SCOPED_TRACE(takes);
        MemoryLine line;
        line.takes = takes;
        line.Queue({0x00, 0x00});  // the status of the command, and one the engine must not read
        const Bytes block(1000, 0x5A);
        Bytes answer;
        sork::SORK_CLNT engine(&line, &answer, 50);
        EXPECT_EQ(engine.Transact(0x03, 0, block.data(), 1000, sork::kDirToSlave),
                  sork::kStatusFailure);
        EXPECT_EQ(line.writes, takes + 1);
        EXPECT_EQ(line.reads, 1);
    }
    // The next exchange starts afresh.
    MemoryLine line;
    line.Queue({0x00, 0x00});
    Bytes answer;
    sork::SORK_CLNT engine(&line, &answer, 50);
    line.takes = 1;
    EXPECT_EQ(engine.Transact(0x03, 0, Bytes(4).data(), 4, sork::kDirToSlave),
              sork::kStatusFailure);
    line.takes = -1;
    line.Queue({0x00, 0x00});
    EXPECT_EQ(engine.Transact(0x03, 0, Bytes(4).data(), 4, sork::kDirToSlave), 0);
}

TEST(EngineOverMemory, TimeOutZeroReadsOnce) {
    MemoryLine line;
    Bytes answer;
    sork::SORK_CLNT engine(&line, &answer, 0);
    EXPECT_EQ(engine.Transact(0x14, 0, nullptr, 1, sork::kDirFromSlave), sork::kStatusFailure);
    EXPECT_EQ(line.reads, 1);
}

class Progress : public sork::TransferObserver {
public:
    void BytesMoved(std::uint32_t done, std::uint32_t total) override {
        EXPECT_EQ(done, last + 1);
        last = done;
        ++calls;
        lastTotal = total;
    }
    std::uint32_t last = 0;
    std::uint32_t lastTotal = 0;
    int calls = 0;
};

TEST(EngineOverMemory, ObserverHearsEveryDataByteOfTheBlock) {
    MemoryLine line;
    const Bytes ready = {0x00, 0xAA, 0x55, 0xFF};
    line.Queue(ready);
    line.Queue(ready);
    line.Queue({0x00, 0x00});  // header: status, second status
    const Bytes block = {1, 2, 3, 4, 5};
    line.Queue({0x00});
    line.Queue(block);
    line.Queue({1 ^ 2 ^ 3 ^ 4 ^ 5});
    sork::KMASTER master(&line, 50);
    Progress progress;
    master.SetObserver(&progress);
    EXPECT_TRUE(master.BlockTransfer(0x03, 0, nullptr, 5, sork::kDirFromSlave));
    EXPECT_EQ(master.Answer(), block);
    EXPECT_EQ(progress.last, 5u);
    EXPECT_EQ(progress.lastTotal, 5u);  // the handshake and the header are not reported
    EXPECT_EQ(progress.calls, 5);

    // A plain request reports its data too.
    Progress plain;
    master.SetObserver(&plain);
    line.Queue({0x00, 5, 1, 6, 5 ^ 1 ^ 6});
    EXPECT_TRUE(master.Request(0x07, 0, nullptr, 3, sork::kDirFromSlave));
    EXPECT_EQ(plain.calls, 3);
    EXPECT_EQ(plain.lastTotal, 3u);
}

// kordo's client: the status wait polls ByteReady against a deadline, the byte operations copy
// every byte into a request log and an answer log (also the 0 of a byte that never came), and a
// missing data byte does not stop the reading.
class LoggingClient : public sork::SORK_CLNT {
public:
    LoggingClient(sork::ByteChannel* line, Bytes* answer)
        : SORK_CLNT(line, answer, 40, sork::KordoCommands()) {}

    void PutByte(std::uint8_t byte) override {
        SORK_CLNT::PutByte(byte);
        request.push_back(byte);
    }
    std::uint8_t GetByte(sork::ReadStatus& readStatus) override {
        const std::uint8_t byte = SORK_CLNT::GetByte(readStatus);
        reply.push_back(byte);
        return byte;
    }
    Bytes request;
    Bytes reply;

protected:
    int AwaitStatus(std::int32_t& waitedMs) override {
        sork::TIMER timer(Timeout());
        while (!ByteReady() && !timer.Expired()) {
        }
        waitedMs = 0;
        if (!ByteReady()) return sork::kStatusFailure;
        sork::ReadStatus readStatus = sork::ReadStatus::Ok;
        const std::uint8_t byte = GetByte(readStatus);
        return readStatus == sork::ReadStatus::Ok ? byte : sork::kStatusFailure;
    }
    bool ReadOnAfterSilence() const override { return true; }
};

TEST(EngineOverMemory, KordoStyleOverridesKeepTheAlgorithm) {
    {
        // Link check on a silent line: the request logged, nothing in the answer log.
        MemoryLine line;
        Bytes answer;
        LoggingClient client(&line, &answer);
        EXPECT_EQ(client.Transact(0x10, 0, nullptr, 1, sork::kDirFromSlave), sork::kStatusFailure);
        EXPECT_EQ(client.request, (Bytes{0x10}));
        EXPECT_TRUE(client.reply.empty());
    }
    {
        // Level of channel 3 whose data stops after the status: a 0 for every missing byte,
        // the checksum included.
        MemoryLine line;
        line.Queue({0x00});
        Bytes answer;
        LoggingClient client(&line, &answer);
        EXPECT_EQ(client.Transact(0x20, 3, nullptr, 3, sork::kDirFromSlave), sork::kStatusFailure);
        EXPECT_EQ(client.request, (Bytes{0x23}));
        EXPECT_EQ(client.reply, (Bytes{0x00, 0, 0, 0, 0}));
    }
    {
        // Configuration: 16 bytes and a checksum; kordo's table composes the byte.
        MemoryLine line;
        Bytes config(16);
        std::uint8_t sum = 0;
        for (std::size_t i = 0; i < 16; ++i) sum ^= config[i] = static_cast<std::uint8_t>(0xC1 + i);
        line.Queue({0x00});
        line.Queue(config);
        line.Queue({sum});
        Bytes answer;
        LoggingClient client(&line, &answer);
        EXPECT_EQ(client.Transact(0x11, 0, nullptr, 16, sork::kDirFromSlave), sork::kStatusReady);
        EXPECT_EQ(answer, config);
        EXPECT_EQ(client.reply.size(), 18u);
    }
}

TEST(EngineOverMemory, DataRequestTakesDirectionAndLengthFromKordosTable) {
    MemoryLine line;
    Bytes answer;
    sork::SORK_CLNT client(&line, &answer, 40, sork::KordoCommands());
    // Not data requests: status 12, nothing on the line.
    for (std::uint8_t code : {0x90, 0x01, 0x0F, 0x12, 0xD0, 0xC0, 0xE0}) {
        EXPECT_EQ(client.DataRequest(code, 1), sork::kStatusUnknownCommand) << int(code);
    }
    EXPECT_TRUE(line.written.empty());

    // Level of channel 3: three bytes and a checksum.
    const Bytes level = {0x3D, 0x02, 0x08};
    line.Queue({0x00});
    line.Queue(level);
    line.Queue({0x3D ^ 0x02 ^ 0x08});
    EXPECT_EQ(client.DataRequest(0x20, 3), sork::kStatusReady);
    EXPECT_EQ(line.written, (Bytes{0x23}));
    EXPECT_EQ(answer, level);

    // The version digits: a full-byte code, the address dropped.
    line.Queue({0x00, 5, 1, 6, 5 ^ 1 ^ 6});
    EXPECT_EQ(client.DataRequest(0x07, 9), sork::kStatusReady);
    EXPECT_EQ(line.written, (Bytes{0x23, 0x07}));
    EXPECT_EQ(answer, (Bytes{5, 1, 6}));
}

TEST(EngineOverMemory, WriteWithoutDataToSendIsNotStarted) {
    MemoryLine line;
    Bytes answer;
    sork::SORK_CLNT engine(&line, &answer, 50);
    EXPECT_EQ(engine.Transact(0x03, 0, nullptr, 4, sork::kDirToSlave), sork::kStatusFailure);
    EXPECT_TRUE(line.written.empty());
}

}  // namespace
