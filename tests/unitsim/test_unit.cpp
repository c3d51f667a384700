// The simulated unit byte by byte: what it answers to each command, the unit's side of the block
// transfer with both handshake words, abandoned transfers, bad blocks, and its memory image.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/TempDir.h"
#include "tests/support/UnitOnPty.h"
#include "unitsim/Memory.h"

namespace unitsim {
namespace {

using Line = std::vector<std::uint8_t>;

// The master's end of the line, driven by hand.
class RawMaster {
public:
    // Plays the master by hand against a simulated unit on a pseudo-terminal and compares every
    // answer byte for byte. RawMaster puts its end into raw mode, so no byte is changed, echoed or
    // held back, and ask() sends bytes and collects whatever comes until the line falls quiet. The
    // tests set memory and faults before Start() and read memory and summary after Stop(). The
    // last two tests need no line and check UnitMemory directly: its image file and the
    // configuration block of a fresh unit.
    explicit RawMaster(const std::string& path) : fd_(open(path.c_str(), O_RDWR | O_NOCTTY)) {
        termios t{};
        tcgetattr(fd_, &t);
        cfmakeraw(&t);
        tcsetattr(fd_, TCSANOW, &t);
    }
    ~RawMaster() { close(fd_); }
    RawMaster(const RawMaster&) = delete;
    RawMaster& operator=(const RawMaster&) = delete;

    void send(const Line& bytes) const {
        // ASSERT is possible here because the function returns void. It leaves only send(), so
        // ask() still goes on to receive().
        ASSERT_EQ(write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // Everything until the line is quiet for quietMs.
    Line receive(int quietMs = 150) const {
        // Silence marks the end of an answer, so a surplus byte shows up as well as a missing one.
        // The price is that each call lasts at least quietMs.
        Line out;
        for (;;) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, quietMs) <= 0) return out;
            std::uint8_t buf[512];
            const ssize_t n = read(fd_, buf, sizeof buf);
            if (n <= 0) return out;
            out.insert(out.end(), buf, buf + n);
        }
    }
    Line ask(const Line& bytes, int quietMs = 150) const {
        send(bytes);
        return receive(quietMs);
    }

private:
    int fd_;
};

std::uint8_t xorOf(const Line& b) {
    std::uint8_t x = 0;
    for (std::uint8_t v : b) x ^= v;
    return x;
}

// Status 0, the three version digits and their checksum.
Line versionAnswer(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
    // The status stays outside the checksum: for 3, 2, 21 the last byte is 3 ^ 2 ^ 21 = 20.
    return {0, a, b, c, static_cast<std::uint8_t>(a ^ b ^ c)};
}

TEST(Unit, IdentificationAnswers) {
    struct Case {
        int row;
        Line probe, version;
    };
    // Status 12 is the refusal of a command. Of these rows only row 4 accepts 0x0F, and row 0
    // refuses the version request as well.
    const Case cases[] = {
        {0, {12}, {12}},
        {1, {12}, versionAnswer(2, 0, 3)},
        {4, {0}, versionAnswer(3, 0, 5)},
        {9, {12}, versionAnswer(3, 2, 21)},
        {28, {12}, versionAnswer(5, 1, 7)},
        {31, {12}, versionAnswer(5, 7, 16)},
    };
    for (const Case& c : cases) {
        kit::test::UnitOnPty unit(c.row);
        unit.Start();
        RawMaster m(unit.SlavePath());
        EXPECT_EQ(m.ask({0x0F}), c.probe) << c.row;
        EXPECT_EQ(m.ask({0x07}), c.version) << c.row;
        EXPECT_EQ(m.ask({0x14}), (Line{0, kStateReady})) << c.row;  // one byte: no checksum
        EXPECT_EQ(m.ask({0x10}), Line{12}) << c.row;
    }
}

// The two rows mirror each other: 22 offers a transfer for 0x01 and refuses 0x08, while 30 does
// the opposite. An accepted command shows by the status 0 and the word that opens a transfer.
TEST(Unit, CommandsARowDoesNotHave) {
    kit::test::UnitOnPty cfg(22);
    cfg.Start();
    RawMaster m(cfg.SlavePath());
    EXPECT_EQ(m.ask({0x08}), Line{12});
    EXPECT_EQ(m.ask({0x04}), Line{12});
    EXPECT_EQ(m.ask({0x01}), (Line{0, 0x55, 0xAA, 0xFF}));  // the confirmation word offered
    cfg.Stop();

    kit::test::UnitOnPty dir(30);
    dir.Start();
    RawMaster d(dir.SlavePath());
    EXPECT_EQ(d.ask({0x01}), Line{12});
    EXPECT_EQ(d.ask({0x08}), (Line{0, 0x55, 0xAA, 0xFF}));
}

// A whole block read of the coding count with the confirmation word, then with the ready word.
TEST(Unit, BlockTransferWithBothHandshakeWords) {
    {
        kit::test::UnitOnPty unit(30);
        // Different bytes in the two halves make the order visible: 0x0203 arrives as 0x03, 0x02
        // and then the checksum 3 ^ 2 = 1.
        unit.Memory().SetCodings(0x0203);
        unit.Start();
        RawMaster m(unit.SlavePath());
        EXPECT_EQ(m.ask({0x08}), (Line{0, 0x55, 0xAA, 0xFF}));
        // The first 0 answers the command byte, the second accepts the two bytes after it.
        EXPECT_EQ(m.ask({0x08, 0x55, 0xAA}), (Line{0, 0}));  // echoed, no checksum
        EXPECT_EQ(m.ask({0x08, 0x55, 0xAA}), (Line{0, 0}));
        EXPECT_EQ(m.ask({0x08, 2, 0, 1, 0, xorOf({2, 0, 1, 0})}),
                  (Line{0, 0}));  // header with checksum
        EXPECT_EQ(m.ask({0x08}), (Line{0, 0x03, 0x02, 0x01}));
        unit.Stop();
        EXPECT_EQ(unit.Unit().Summary().transfers, 1);
    }
    {
        // With the ready word the master echoes nothing: the unit offers AA 55 twice and then
        // takes the header.
        kit::test::UnitOnPty unit(30, Handshake::Ready);
        unit.Start();
        RawMaster m(unit.SlavePath());
        EXPECT_EQ(m.ask({0x02}), (Line{0, 0xAA, 0x55, 0xFF}));
        EXPECT_EQ(m.ask({0x02}), (Line{0, 0xAA, 0x55, 0xFF}));
        EXPECT_EQ(m.ask({0x02, 4, 0, 1, 0, xorOf({4, 0, 1, 0})}), (Line{0, 0}));
        EXPECT_EQ(m.ask({0x02}), (Line{0, 0x00, 0x00, 0x01, 0x00, 0x01}));  // 65536 bytes
    }
}

TEST(Unit, BlockWriteStoresOnlyWholeBlocks) {
    kit::test::UnitOnPty unit(30);
    unit.Start();
    RawMaster m(unit.SlavePath());
    // The header gives the length, 3, and then 2 for a write, where the reads above carry 1; both
    // are stored low byte first.
    const auto handshake = [&] {
        m.ask({0x03});
        m.ask({0x03, 0x55, 0xAA});
        m.ask({0x03, 0x55, 0xAA});
        EXPECT_EQ(m.ask({0x03, 3, 0, 2, 0, xorOf({3, 0, 2, 0})}), (Line{0, 0}));
    };
    handshake();
    EXPECT_EQ(m.ask({0x03, 7, 8, 9, xorOf({7, 8, 9})}), (Line{0, 0}));
    handshake();
    // The right checksum would be 1 ^ 2 ^ 3 = 0. The single 0 answers the command byte, and the
    // tables must still hold 7, 8, 9 from the first block.
    EXPECT_EQ(m.ask({0x03, 1, 2, 3, 0x55}), Line{0});  // wrong checksum: nothing more
    unit.Stop();
    EXPECT_EQ(unit.Memory().Tables(), (Line{7, 8, 9}));
    EXPECT_EQ(unit.Unit().Summary().lineErrors, 1);
}

TEST(Unit, TransfersAbandonedAndRefused) {
    kit::test::UnitOnPty unit(30);
    unit.Start();
    RawMaster m(unit.SlavePath());
    EXPECT_EQ(m.ask({0x04}), (Line{0, 0x55, 0xAA, 0xFF}));
    EXPECT_EQ(m.ask({0x0F}), Line{12});  // abandons: a fresh start follows
    EXPECT_EQ(m.ask({0x04}), (Line{0, 0x55, 0xAA, 0xFF}));
    EXPECT_EQ(m.ask({0x04, 0x12, 0x34}), (Line{0, 6}));  // a wrong echo
    EXPECT_EQ(m.ask({0x08}), (Line{0, 0x55, 0xAA, 0xFF}));
    m.ask({0x08, 0x55, 0xAA});
    m.ask({0x08, 0x55, 0xAA});
    // The trailing 0 is the correct checksum, 2 ^ 2, so the refusal is due to the write direction
    // and not to a damaged header.
    EXPECT_EQ(m.ask({0x08, 2, 0, 2, 0, 0}), (Line{0, 12}));  // the count cannot be written
    EXPECT_EQ(m.ask({0x08}), Line{12});
    unit.Stop();
    EXPECT_EQ(unit.Unit().Summary().abandoned, 2);
    EXPECT_EQ(unit.Unit().Summary().transfers, 0);
}

TEST(Unit, ChosenStatusAndSpoiledChecksum) {
    kit::test::UnitOnPty unit(26);
    // A chosen status other than 0 goes out alone, without the state byte that normally follows.
    unit.Faults().status[0x14] = 254;
    unit.Faults().badChecksum.insert(0x07);
    unit.Start();
    RawMaster m(unit.SlavePath());
    EXPECT_EQ(m.ask({0x14}), Line{254});
    const Line v = m.ask({0x07});
    // The size is asserted first because the next line indexes the fifth byte.
    ASSERT_EQ(v.size(), 5u);
    EXPECT_NE(v[4], xorOf({v[1], v[2], v[3]}));
}

// A status fault from the given exchange on: the earlier ones of the command go through.
TEST(Unit, ChosenStatusFromALaterExchange) {
    kit::test::UnitOnPty unit(26);
    unit.Faults().status[0x14] = 6;
    unit.Faults().statusFrom[0x14] = 3;
    unit.Start();
    RawMaster m(unit.SlavePath());
    EXPECT_EQ(m.ask({0x14}).size(), 2u);
    EXPECT_EQ(m.ask({0x14}).size(), 2u);
    EXPECT_EQ(m.ask({0x14}), Line{6});
    EXPECT_EQ(m.ask({0x14}), Line{6});
}

TEST(Unit, SilenceAfterBytesSent) {
    kit::test::UnitOnPty unit(26);
    // The limit counts bytes sent, so it cuts the five-byte version answer after its third byte,
    // and the next command gets nothing at all.
    unit.Faults().silentAfter = 3;
    unit.Start();
    RawMaster m(unit.SlavePath());
    EXPECT_EQ(m.ask({0x07}), (Line{0, 5, 1}));
    EXPECT_EQ(m.ask({0x0F}), Line{});
}

TEST(Memory, ImageKeepsEverythingAndBelongsToItsRow) {
    kit::test::TempDir dir;
    const std::string path = (dir / "unit.img").string();
    UnitMemory a(ModelOfRow(17));
    a.Write(kAreaTables, {1, 2, 3, 4});
    Bytes cfg = a.Config();
    // Flipping one bit makes the block differ from a fresh one; otherwise a Load() that ignored
    // the configuration would pass.
    cfg[5] ^= 0x40;
    a.Write(kAreaConfig, cfg);
    a.SetFreeMemory(1234);
    a.Activate();
    ASSERT_TRUE(a.Save(path));

    UnitMemory b(ModelOfRow(17));
    std::string error;
    ASSERT_TRUE(b.Load(path, error)) << error;
    EXPECT_EQ(b.Config(), a.Config());
    EXPECT_EQ(b.Tables(), a.Tables());
    EXPECT_EQ(b.FreeMemory(), 1234u);
    EXPECT_EQ(b.Activations(), 1u);

    UnitMemory other(ModelOfRow(20));
    EXPECT_FALSE(other.Load(path, error));
    // A refused image must leave the memory as it was, here still the fresh block of row 20.
    EXPECT_EQ(other.Config(), UnitMemory::FreshConfig(ModelOfRow(20)));

    std::string bytes = kit::test::ReadFile(path);
    // Half the file is a damaged image, and none of its tables may be taken over.
    kit::test::WriteFile(path, bytes.substr(0, bytes.size() / 2));
    UnitMemory damaged(ModelOfRow(17));
    EXPECT_FALSE(damaged.Load(path, error));
    EXPECT_EQ(damaged.Tables(), Bytes{});
}

TEST(Memory, FreshConfigurationBlock) {
    for (int row = 4; row <= 28; ++row) {
        const UnitModel& m = ModelOfRow(row);
        const Bytes b = UnitMemory::FreshConfig(m);
        ASSERT_EQ(b.size(), m.cfg.blockSize);
        for (std::uint32_t i = 0; i < b.size(); ++i) {
            const bool dir = i >= m.cfg.directoryAt && i < m.cfg.directoryAt + 96;
            // The comparison works both ways: the 96 directory bytes must be zero and every byte
            // outside them nonzero.
            EXPECT_EQ(b[i] == 0, dir) << row << " byte " << i;
        }
        for (int j = 0; j < 16; ++j) {
            // Each of the 16 channel words is two bytes, low byte first. Its table flag must be
            // clear while some other bit is set.
            const std::uint16_t w = static_cast<std::uint16_t>(
                b[m.cfg.channelWordAt + 2 * j] | (b[m.cfg.channelWordAt + 2 * j + 1] << 8));
            EXPECT_EQ(w & kChannelHasTable, 0);
            EXPECT_NE(w & ~kChannelHasTable, 0);
        }
    }
}

}  // namespace
}  // namespace unitsim
