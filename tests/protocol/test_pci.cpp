// The serial port channel over real pseudo-terminals, the port name rule, TIMER and JoinLines.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "protocol/Constants.h"
#include "protocol/JoinLines.h"
#include "protocol/KMaster.h"
#include "protocol/MarkedInput.h"
#include "protocol/Pci.h"
#include "protocol/PortName.h"
#include "protocol/Timer.h"
#include "tests/support/Pty.h"
#include "tests/support/TempDir.h"

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

long MsSince(Clock::time_point start) {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// A PCI on the slave side of a fresh pair with the loader's default line (9600 8E1).
struct PciOnPty : ::testing::Test {
    kit::test::PtyPair line;
    sork::PCI pci;
    void SetUp() override { pci.SetDevicePath(line.slavePath()); }
};

TEST_F(PciOnPty, DefaultsAndOpen) {
    EXPECT_FALSE(pci.IsOpen());
    EXPECT_EQ(pci.Port(), 1);
    EXPECT_EQ(pci.Baud(), 7);
    EXPECT_EQ(pci.DataBits(), 4);
    EXPECT_EQ(pci.Parity(), sork::kParityEven);
    EXPECT_EQ(pci.StopBits(), sork::kStopOne);
    EXPECT_EQ(pci.LineMode(), sork::kLineRs232);
    EXPECT_EQ(pci.Open(), sork::kOpenOk);
    EXPECT_TRUE(pci.IsOpen());
    pci.Close();
    EXPECT_FALSE(pci.IsOpen());
}

TEST_F(PciOnPty, ReadOnQuietLineWaitsThenReportsNothing) {
    ASSERT_EQ(pci.Open(), sork::kOpenOk);
    int status = -1;
    const auto start = Clock::now();
    EXPECT_EQ(pci.ReadByte(status), 0);
    EXPECT_EQ(status, sork::kReadNothing);
    EXPECT_GE(MsSince(start), 45);
}

TEST_F(PciOnPty, ReadReturnsWaitingBytesInOrderAndWriteReachesThePeer) {
    ASSERT_EQ(pci.Open(), sork::kOpenOk);
    line.write({0x41, 0x00, 0x7F});
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(pci.ByteReady());
    for (std::uint8_t expected : {0x41, 0x00, 0x7F}) {
        int status = -1;
        EXPECT_EQ(pci.ReadByte(status), expected);
        EXPECT_EQ(status, sork::kReadOk);
    }
    EXPECT_FALSE(pci.ByteReady());
    EXPECT_TRUE(pci.WriteByte(0x14));
    EXPECT_TRUE(pci.WriteByte(0xFF));
    EXPECT_EQ(line.read(2), (Bytes{0x14, 0xFF}));
}

TEST_F(PciOnPty, WriteToALineThatStaysFullFailsAndLosesNothingWritten) {
    // Nobody reads the far end: the queues fill, and then a write gives up after its wait. Every
    // write that reported success is on the line, in order; once the far end has read, writes
    // go through again.
    ASSERT_EQ(pci.Open(), sork::kOpenOk);
    Bytes written;
    for (;;) {
        const auto byte = static_cast<std::uint8_t>(written.size() * 7 + 3);
        if (!pci.WriteByte(byte)) break;
        written.push_back(byte);
        ASSERT_LT(written.size(), 4u << 20) << "the line never filled";
    }
    const auto start = Clock::now();
    EXPECT_FALSE(pci.WriteByte(0x00));
    EXPECT_GE(MsSince(start), 45);
    EXPECT_LT(MsSince(start), 5000);
    EXPECT_EQ(line.drain(200), written);
    EXPECT_TRUE(pci.WriteByte(0x5A));
    EXPECT_EQ(line.read(1), (Bytes{0x5A}));
}

TEST_F(PciOnPty, ByteFFSurvivesEveryParity) {
    // With parity checking the line marks errors, and a valid 0xFF comes doubled: the channel
    // must hand on the bytes that were sent, no more and no fewer.
    for (std::uint8_t parity : {sork::kParityNone, sork::kParityOdd, sork::kParityEven,
                                sork::kParityMark, sork::kParitySpace}) {
        SCOPED_TRACE(int(parity));
        ASSERT_EQ(pci.Configure(0, 7, parity, 4, sork::kStopOne, 0), sork::kOpenOk);
        const Bytes sent = {0xFF, 0x00, 0xFF, 0xFF, 0x01, 0xFF};
        line.write(sent);
        Bytes got;
        for (std::size_t i = 0; i < sent.size(); ++i) {
            int status = -1;
            got.push_back(pci.ReadByte(status));
            EXPECT_EQ(status, sork::kReadOk);
        }
        EXPECT_EQ(got, sent);
        int status = -1;
        pci.ReadByte(status);
        EXPECT_EQ(status, sork::kReadNothing);
    }
}

TEST_F(PciOnPty, PurgeDiscardsWaitingInputOnly) {
    ASSERT_EQ(pci.Open(), sork::kOpenOk);
    line.write({1, 2, 3});
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    pci.Purge();
    int status = -1;
    pci.ReadByte(status);
    EXPECT_EQ(status, sork::kReadNothing);
    line.write({4});
    EXPECT_EQ(pci.ReadByte(status), 4);
    EXPECT_EQ(status, sork::kReadOk);
}

TEST(Pci, LineHungUpByTheFarEndFailsTheReadAtOnce) {
    // The unit's end of the line goes away (its program ended, an adapter was pulled out): the
    // line keeps reporting input and gives none. A read must fail, not wait for ever.
    for (std::uint8_t parity : {sork::kParityNone, sork::kParityEven}) {
        SCOPED_TRACE(int(parity));
        int master = -1;
        int slave = -1;
        char name[256] = {};
        ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
        ::close(slave);
        sork::PCI pci;
        pci.SetDevicePath(name);
        ASSERT_EQ(pci.Configure(0, 7, parity, 4, sork::kStopOne, 0), sork::kOpenOk);
        ::close(master);

        alarm(20);  // a read that never returns ends the test program instead of hanging it
        int status = -1;
        EXPECT_EQ(pci.ReadByte(status), 0);
        EXPECT_EQ(status, sork::kReadError);
        sork::KMASTER engine(&pci, 500);
        engine.Setup(&pci, 500, false);
        EXPECT_FALSE(engine.Request(0x14, 0, nullptr, 1, sork::kDirFromSlave));
        EXPECT_EQ(engine.GetStatus(), 6);
        alarm(0);
    }
}

TEST_F(PciOnPty, SecondOpenOfAHeldDeviceFails) {
    ASSERT_EQ(pci.Open(), sork::kOpenOk);
    sork::PCI other;
    other.SetDevicePath(line.slavePath());
    EXPECT_EQ(other.Open(), sork::kOpenNoPort);
    EXPECT_FALSE(other.IsOpen());
    // Once the holder lets go, the next byte operation of the other opens the port by itself.
    pci.Close();
    EXPECT_TRUE(other.WriteByte(0x5A));
    EXPECT_TRUE(other.IsOpen());
    EXPECT_EQ(line.read(1), (Bytes{0x5A}));
    // And the holder, closed now, is kept out in turn.
    EXPECT_EQ(pci.Open(), sork::kOpenNoPort);
}

TEST_F(PciOnPty, LineInExclusiveModeOfAnotherProgramIsHeld) {
    // Another program that holds the line in exclusive mode only, without a lock.
    const int other = ::open(line.slavePath().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(other, 0);
    ASSERT_EQ(ioctl(other, TIOCEXCL), 0);
    EXPECT_EQ(pci.Open(), sork::kOpenNoPort);
    ioctl(other, TIOCNXCL);
    ::close(other);
    EXPECT_EQ(pci.Open(), sork::kOpenOk);
}

TEST_F(PciOnPty, SettingsTheLineCannotTakeOrTheTablesLack) {
    struct Case {
        std::uint8_t baud, parity, dataBits, stopBits;
        int result;
    };
    const Case cases[] = {
        {7, 2, 0, 0, sork::kOpenRefused},       // 4 data bits
        {7, 2, 4, 1, sork::kOpenRefused},       // 1.5 stop bits
        {14, 2, 4, 0, sork::kOpenBadSettings},  // rate index beyond the table
        {7, 2, 5, 0, sork::kOpenBadSettings},   // data bits index beyond the table
        {7, 5, 4, 0, sork::kOpenBadSettings},   // no such parity code
        {7, 2, 4, 3, sork::kOpenBadSettings},   // no such stop bits code
        {8, 2, 4, 0, sork::kOpenOk},            // 14400: the arbitrary-rate interface
        {11, 2, 4, 0, sork::kOpenOk},           // 56000
        {13, 3, 1, 2, sork::kOpenOk},           // 115200, mark, 5 bits, 2 stop bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.baud) + "/" + std::to_string(c.parity) + "/" +
                     std::to_string(c.dataBits) + "/" + std::to_string(c.stopBits));
        EXPECT_EQ(pci.Configure(0, c.baud, c.parity, c.dataBits, c.stopBits, 1), c.result);
        EXPECT_EQ(pci.IsOpen(), c.result == sork::kOpenOk);
        EXPECT_EQ(pci.Baud(), c.baud);  // the settings are stored whatever Open gave
        EXPECT_EQ(pci.LineMode(), 1);
    }
    // A failed Open left no handle behind: another channel can take the port.
    EXPECT_EQ(pci.Configure(0, 7, 2, 0, 0, 0), sork::kOpenRefused);
    sork::PCI other;
    other.SetDevicePath(line.slavePath());
    EXPECT_EQ(other.Open(), sork::kOpenOk);
}

TEST(Pci, MissingDeviceStaysClosedAndEveryByteOperationTriesAgain) {
    kit::test::TempDir dir;
    const std::string path = (dir / "ttyNone").string();
    sork::PCI pci;
    pci.SetDevicePath(path);
    EXPECT_EQ(pci.Open(), sork::kOpenNoPort);
    EXPECT_FALSE(pci.IsOpen());
    int status = -1;
    EXPECT_EQ(pci.ReadByte(status), 0);
    EXPECT_EQ(status, sork::kReadError);
    EXPECT_FALSE(pci.WriteByte(1));
    pci.Purge();
    EXPECT_FALSE(pci.IsOpen());

    // Each byte operation reopens on its own once the device is there.
    kit::test::PtyPair line;
    std::filesystem::create_symlink(line.slavePath(), path);
    pci.Purge();
    EXPECT_TRUE(pci.IsOpen());
    pci.Close();
    // Opening discards what was waiting, so the read finds a quiet line on an open port.
    line.write({0x33});
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(pci.ReadByte(status), 0);
    EXPECT_EQ(status, sork::kReadNothing);
    EXPECT_TRUE(pci.IsOpen());
    pci.Close();
    EXPECT_TRUE(pci.WriteByte(0x44));
    EXPECT_EQ(line.read(1), (Bytes{0x44}));
}

TEST(Pci, PortNamesAndDevices) {
    EXPECT_EQ(sork::PortName(0), "COM1");
    EXPECT_EQ(sork::PortName(7), "COM8");
    unsetenv("SORK_COM3");
    EXPECT_EQ(sork::PortDevice(2), "/dev/ttyS2");
    setenv("SORK_COM3", "/dev/ttyUSB0", 1);
    EXPECT_EQ(sork::PortDevice(2), "/dev/ttyUSB0");
    EXPECT_EQ(sork::PortDevice(0), "/dev/ttyS0");
    setenv("SORK_COM3", "", 1);
    EXPECT_EQ(sork::PortDevice(2), "/dev/ttyS2");
    unsetenv("SORK_COM3");

    // The port rule reaches the channel: COM4 behind a pseudo-terminal.
    kit::test::PtyPair line;
    setenv("SORK_COM4", line.slavePath().c_str(), 1);
    sork::PCI pci;
    EXPECT_EQ(pci.Configure(3, 7, 2, 4, 0, 0), sork::kOpenOk);
    EXPECT_EQ(pci.DevicePath(), line.slavePath());
    EXPECT_TRUE(pci.WriteByte(0x10));
    EXPECT_EQ(line.read(1), (Bytes{0x10}));
    unsetenv("SORK_COM4");
}

TEST(MarkedInput, LineErrorsAndDoubledFF) {
    struct Case {
        Bytes raw;
        Bytes bytes;
        std::vector<bool> errors;
    };
    const Case cases[] = {
        {{0x41}, {0x41}, {false}},
        {{0xFF, 0xFF}, {0xFF}, {false}},
        {{0xFF, 0x00, 0x41}, {0x41}, {true}},  // byte with a parity or framing error
        {{0xFF, 0x00, 0x00}, {0x00}, {true}},  // break
        {{0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0x07}, {0xFF, 0xFF, 0x07}, {true, false, false}},
    };
    for (const Case& c : cases) {
        sork::MarkedInput input;
        Bytes bytes;
        std::vector<bool> errors;
        for (std::uint8_t raw : c.raw) {
            std::uint8_t out = 0;
            switch (input.Feed(raw, out)) {
                case sork::MarkedInput::Result::Byte:
                    bytes.push_back(out);
                    errors.push_back(false);
                    break;
                case sork::MarkedInput::Result::LineError:
                    bytes.push_back(out);
                    errors.push_back(true);
                    break;
                case sork::MarkedInput::Result::More: break;
            }
        }
        EXPECT_EQ(bytes, c.bytes);
        EXPECT_EQ(errors, c.errors);
        EXPECT_FALSE(input.Pending());
    }
}

TEST(Timer, ZeroDurationIsExpiredAtOnceAndElapsedCounts) {
    // "Right after Start" is bounded by the time the test itself measured around it, so a
    // scheduler that takes the processor in between cannot fail the test.
    auto start = Clock::now();
    sork::TIMER zero(0);
    EXPECT_TRUE(zero.Expired());
    EXPECT_GE(zero.Elapsed(), 0);
    EXPECT_LE(zero.Elapsed(), MsSince(start) + 1);
    start = Clock::now();
    sork::TIMER later(60000);
    EXPECT_FALSE(later.Expired());
    EXPECT_GE(later.Elapsed(), 0);
    EXPECT_LE(later.Elapsed(), MsSince(start) + 1);
    sork::TIMER shortOne(200);
    std::this_thread::sleep_for(std::chrono::milliseconds(210));
    EXPECT_TRUE(shortOne.Expired());
    EXPECT_GE(shortOne.Elapsed(), 200);
    start = Clock::now();
    shortOne.Start();
    const bool expired = shortOne.Expired();
    if (MsSince(start) < 200) {
        EXPECT_FALSE(expired);
    }
    sork::TIMER negative(-5);
    EXPECT_TRUE(negative.Expired());
    // The most negative duration is no deadline half the tick range ahead.
    start = Clock::now();
    sork::TIMER lowest(INT32_MIN);
    EXPECT_TRUE(lowest.Expired());
    EXPECT_GE(lowest.Elapsed(), 0);
    EXPECT_LE(lowest.Elapsed(), MsSince(start) + 1);
}

TEST(JoinLines, CarriageReturnBetweenNotAfter) {
    const std::vector<std::string> none;
    const std::vector<std::string> one = {"COM1"};
    std::vector<std::string> ports;
    ports.reserve(sork::kPortCount);
    for (int i = 0; i < sork::kPortCount; ++i) ports.push_back(sork::PortName(i));
    EXPECT_EQ(sork::JoinLines(none), "");
    EXPECT_EQ(sork::JoinLines(one), "COM1");
    EXPECT_EQ(sork::JoinLines(ports), "COM1\rCOM2\rCOM3\rCOM4\rCOM5\rCOM6\rCOM7\rCOM8");
    EXPECT_EQ(sork::JoinLines(std::vector<std::string>{"", ""}), "\r");
}

}  // namespace
