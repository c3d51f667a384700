// The serial port channel over real pseudo-terminals: reads, writes, purge, the settings, who owns
// a port, what a failed open says, and a line that stops taking bytes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <string>

#include <vector>

#include "protocol/Bytes.h"
#include "protocol/Constants.h"
#include "protocol/KMaster.h"
#include "protocol/Pci.h"
#include "protocol/Status.h"
#include "tests/support/Process.h"
#include "tests/support/Pty.h"
#include "tests/support/ScriptedPeer.h"
#include "tests/support/TempDir.h"
#include "tests/support/UnitBlockSteps.h"
#include "tests/support/Unprivileged.h"

namespace {

using Clock = std::chrono::steady_clock;
using sork::Bytes;

// No read status: what a read that never set one leaves.
constexpr auto kUnset = static_cast<sork::ReadStatus>(-1);

long MsSince(Clock::time_point start) {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// A PCI on the slave side of a fresh pair with the loader's default line (9600 8E1).
struct PciOnPty : ::testing::Test {
    kit::test::PtyPair line;
    sork::PCI pci;
    void SetUp() override { pci.SetDevicePath(line.SlavePath()); }
};

TEST_F(PciOnPty, DefaultsAndOpen) {
    EXPECT_FALSE(pci.IsOpen());
    EXPECT_EQ(pci.Choice().port, 1);
    EXPECT_EQ(pci.Choice().baud, 7);
    EXPECT_EQ(pci.Choice().dataBits, 4);
    EXPECT_EQ(pci.Choice().parity, sork::Parity::Even);
    EXPECT_EQ(pci.Choice().stopBits, sork::kStopOne);
    EXPECT_EQ(pci.Choice().lineMode, sork::kLineRs232);
    EXPECT_EQ(pci.Open(), sork::kOpenOk);
    EXPECT_TRUE(pci.IsOpen());
    pci.Close();
    EXPECT_FALSE(pci.IsOpen());
}

TEST_F(PciOnPty, ReadOnQuietLineWaitsThenReportsNothing) {
    ASSERT_EQ(pci.Open(), sork::kOpenOk);
    sork::ReadStatus status = kUnset;
    const auto start = Clock::now();
    EXPECT_EQ(pci.ReadByte(status), 0);
    EXPECT_EQ(status, sork::ReadStatus::Nothing);
    EXPECT_GE(MsSince(start), 45);
}

TEST_F(PciOnPty, ReadReturnsWaitingBytesInOrderAndWriteReachesThePeer) {
    ASSERT_EQ(pci.Open(), sork::kOpenOk);
    line.Write({0x41, 0x00, 0x7F});
    ASSERT_TRUE(line.WaitQueued(3));
    EXPECT_TRUE(pci.ByteReady());
    for (std::uint8_t expected : {0x41, 0x00, 0x7F}) {
        sork::ReadStatus status = kUnset;
        EXPECT_EQ(pci.ReadByte(status), expected);
        EXPECT_EQ(status, sork::ReadStatus::Ok);
    }
    EXPECT_FALSE(pci.ByteReady());
    EXPECT_TRUE(pci.WriteByte(0x14));
    EXPECT_TRUE(pci.WriteByte(0xFF));
    EXPECT_EQ(line.Read(2), (Bytes{0x14, 0xFF}));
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
    EXPECT_EQ(line.Drain(200), written);
    EXPECT_TRUE(pci.WriteByte(0x5A));
    EXPECT_EQ(line.Read(1), (Bytes{0x5A}));
}

constexpr sork::Parity kEveryParity[] = {sork::Parity::None, sork::Parity::Odd, sork::Parity::Even,
                                         sork::Parity::Mark, sork::Parity::Space};

// COM1 at 9600 baud, 8 data bits, one stop bit, with the given parity.
sork::LineChoice SorkLineWith(sork::Parity parity) {
    return {.port = 0,
            .baud = 7,
            .parity = parity,
            .dataBits = 4,
            .stopBits = sork::kStopOne,
            .lineMode = 0};
}

TEST_F(PciOnPty, ByteFFSurvivesEveryParity) {
    // With parity checking the line marks errors, and a valid 0xFF comes doubled: the channel
    // must hand on the bytes that were sent, no more and no fewer.
    for (sork::Parity parity : kEveryParity) {
        SCOPED_TRACE(std::string(sork::ParityName(parity)));
        ASSERT_EQ(pci.Configure(SorkLineWith(parity)), sork::kOpenOk);
        const Bytes sent = {0xFF, 0x00, 0xFF, 0xFF, 0x01, 0xFF};
        line.Write(sent);
        Bytes got;
        for (std::size_t i = 0; i < sent.size(); ++i) {
            sork::ReadStatus status = kUnset;
            got.push_back(pci.ReadByte(status));
            EXPECT_EQ(status, sork::ReadStatus::Ok);
        }
        EXPECT_EQ(got, sent);
        sork::ReadStatus status = kUnset;
        pci.ReadByte(status);
        EXPECT_EQ(status, sork::ReadStatus::Nothing);
    }
}

TEST_F(PciOnPty, PurgeDiscardsWaitingInputOnly) {
    ASSERT_EQ(pci.Open(), sork::kOpenOk);
    line.Write({1, 2, 3});
    ASSERT_TRUE(line.WaitQueued(3));
    pci.Purge();
    sork::ReadStatus status = kUnset;
    pci.ReadByte(status);
    EXPECT_EQ(status, sork::ReadStatus::Nothing);
    line.Write({4});
    EXPECT_EQ(pci.ReadByte(status), 4);
    EXPECT_EQ(status, sork::ReadStatus::Ok);
}

TEST(Pci, LineHungUpByTheFarEndFailsTheReadAtOnce) {
    // The unit's end of the line goes away (its program ended, an adapter was pulled out): the
    // line keeps reporting input and gives none. A read must fail, not wait for ever.
    for (sork::Parity parity : {sork::Parity::None, sork::Parity::Even}) {
        SCOPED_TRACE(std::string(sork::ParityName(parity)));
        int master = -1;
        int slave = -1;
        char name[256] = {};
        ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
        ::close(slave);
        sork::PCI pci;
        pci.SetDevicePath(name);
        ASSERT_EQ(pci.Configure(SorkLineWith(parity)), sork::kOpenOk);
        ::close(master);

        alarm(20);  // a read that never returns ends the test program instead of hanging it
        sork::ReadStatus status = kUnset;
        EXPECT_EQ(pci.ReadByte(status), 0);
        EXPECT_EQ(status, sork::ReadStatus::Error);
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
    other.SetDevicePath(line.SlavePath());
    EXPECT_EQ(other.Open(), sork::kOpenNoPort);
    EXPECT_FALSE(other.IsOpen());
    // Once the holder lets go, the next byte operation of the other opens the port by itself.
    pci.Close();
    EXPECT_TRUE(other.WriteByte(0x5A));
    EXPECT_TRUE(other.IsOpen());
    EXPECT_EQ(line.Read(1), (Bytes{0x5A}));
    // And the holder, closed now, is kept out in turn.
    EXPECT_EQ(pci.Open(), sork::kOpenNoPort);
}

// The exclusive-mode flag of a line, as another program sees it.
bool ExclusiveFlag(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return errno == EBUSY;
    int exclusive = 0;
    ioctl(fd, TIOCGEXCL, &exclusive);
    ::close(fd);
    return exclusive != 0;
}

TEST_F(PciOnPty, LockDecidesOwnershipAndAFlagLeftByAKilledHolderIsCleared) {
    // A loader killed in the middle of a write: its lock goes with it, the line's exclusive flag
    // stays behind while the far end keeps the line open.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        sork::PCI mine;
        mine.SetDevicePath(line.SlavePath());
        const char opened = mine.Open() == sork::kOpenOk ? 'y' : 'n';
        mine.WriteByte(0x31);
        (void)!::write(ready[1], &opened, 1);
        for (;;) pause();
    }
    ::close(ready[1]);
    char opened = 0;
    ASSERT_EQ(::read(ready[0], &opened, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(opened, 'y');

    // While the holder lives, its lock keeps the port.
    EXPECT_EQ(pci.Open(), sork::kOpenNoPort);
    EXPECT_EQ(pci.OpenFailure(), "занят другой программой");

    kill(holder, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(holder, &status, 0), holder);
    ASSERT_TRUE(ExclusiveFlag(line.SlavePath()));
    if (geteuid() != 0) GTEST_SKIP() << "only root may open a line left in exclusive mode";

    EXPECT_EQ(pci.Open(), sork::kOpenOk) << pci.OpenFailure();
    EXPECT_EQ(pci.OpenFailure(), "");
    EXPECT_TRUE(pci.WriteByte(0x32));
    EXPECT_EQ(line.Drain(100), (Bytes{0x31, 0x32}));
    pci.Close();
    EXPECT_FALSE(ExclusiveFlag(line.SlavePath()));
}

// The settings of a line that matter to its other users, read through a descriptor of its own.
struct LineState {
    tcflag_t iflag, oflag, cflag, lflag;
    speed_t ispeed, ospeed;
    cc_t vmin, vtime;
    bool operator==(const LineState&) const = default;
};

LineState StateOf(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    termios t{};
    EXPECT_EQ(tcgetattr(fd, &t), 0);
    ::close(fd);
    return {t.c_iflag,       t.c_oflag,       t.c_cflag,    t.c_lflag,
            cfgetispeed(&t), cfgetospeed(&t), t.c_cc[VMIN], t.c_cc[VTIME]};
}

// Puts a line in a cooked mode no channel would choose: echo, line editing, 1200 baud.
void MakeCooked(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    termios t{};
    ASSERT_EQ(tcgetattr(fd, &t), 0);
    t.c_lflag |= ECHO | ICANON | ISIG;
    t.c_iflag |= ICRNL | IXON;
    t.c_oflag |= OPOST;
    cfsetspeed(&t, B1200);
    t.c_cc[VMIN] = 1;
    ASSERT_EQ(tcsetattr(fd, TCSANOW, &t), 0);
    ::close(fd);
}

TEST_F(PciOnPty, LineSettingsBeforeOpenAreBackAfterClose) {
    MakeCooked(line.SlavePath());
    const LineState before = StateOf(line.SlavePath());
    struct Case {
        const char* what;
        std::uint8_t dataBits;
        int result;
    };
    const Case cases[] = {
        {"an open that succeeded", 4, sork::kOpenOk},
        {"an open the line refused", 0, sork::kOpenRefused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(pci.Configure({.port = 0,
                                 .baud = 13,
                                 .parity = sork::Parity::None,
                                 .dataBits = c.dataBits,
                                 .stopBits = sork::kStopTwo,
                                 .lineMode = 0}),
                  c.result);
        if (c.result == sork::kOpenOk) {
            EXPECT_NE(StateOf(line.SlavePath()), before);
            EXPECT_EQ(StateOf(line.SlavePath()).lflag & ICANON, 0u);
        }
        pci.Close();
        EXPECT_EQ(StateOf(line.SlavePath()), before);
    }
    // The destructor closes as well.
    {
        sork::PCI other;
        other.SetDevicePath(line.SlavePath());
        ASSERT_EQ(other.Open(), sork::kOpenOk);
    }
    EXPECT_EQ(StateOf(line.SlavePath()), before);
}

using kit::test::FailedStepAsUnprivileged;
using kit::test::FailedStepInChild;

TEST(Pci, TheProgramsOwnTerminalIsNoPort) {
    // A loader started from a terminal and pointed at it, as /dev/tty or by its own name: the
    // terminal must keep its settings. The child makes a pseudo-terminal its controlling one.
    kit::test::PtyPair terminal;
    MakeCooked(terminal.SlavePath());
    const LineState before = StateOf(terminal.SlavePath());
    const std::string failed = FailedStepInChild([&]() -> std::string {
        if (setsid() < 0) return "a session of its own";
        const int fd = ::open(terminal.SlavePath().c_str(), O_RDWR);
        if (fd < 0 || ioctl(fd, TIOCSCTTY, 0) != 0) return "the controlling terminal";
        for (const std::string& path : {std::string("/dev/tty"), terminal.SlavePath()}) {
            sork::PCI pci;
            pci.SetDevicePath(path);
            if (pci.Open() != sork::kOpenNoPort) return path + ": opened";
            if (pci.OpenFailure().find("терминал самой программы") == std::string::npos)
                return path + ": another cause, " + pci.OpenFailure();
            if (pci.WriteByte(0x41) || pci.IsOpen()) return path + ": a byte went out";
            if (!(StateOf(terminal.SlavePath()) == before)) return path + ": settings changed";
        }
        return "";
    });
    EXPECT_EQ(failed, "");
    EXPECT_EQ(StateOf(terminal.SlavePath()), before);
    EXPECT_EQ(terminal.Drain(50), Bytes{});
}

TEST(Pci, OpenFailureNamesItsCause) {
    kit::test::TempDir dir;
    const std::string missing = (dir / "ttyNone").string();
    const std::string plain = (dir / "plain").string();
    kit::test::WriteFile(plain, "x");
    kit::test::PtyPair line;
    sork::PCI holder;
    holder.SetDevicePath(line.SlavePath());
    ASSERT_EQ(holder.Open(), sork::kOpenOk);
    kit::test::PtyPair free;

    struct Case {
        std::string path;
        std::uint8_t dataBits;
        int result;
        std::string failure;
    };
    const Case cases[] = {
        {missing, 4, sork::kOpenNoPort, "нет такого устройства"},
        {line.SlavePath(), 4, sork::kOpenNoPort, "занят другой программой"},
        {plain, 4, sork::kOpenRefused, "не последовательная линия"},
        {free.SlavePath(), 0, sork::kOpenRefused, "линия не принимает настройки"},
        {free.SlavePath(), 4, sork::kOpenOk, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        sork::PCI pci;
        pci.SetDevicePath(c.path);
        EXPECT_EQ(pci.Configure({.port = 0,
                                 .baud = 7,
                                 .parity = sork::Parity::Even,
                                 .dataBits = c.dataBits,
                                 .stopBits = sork::kStopOne,
                                 .lineMode = 0}),
                  c.result);
        EXPECT_EQ(pci.OpenFailure(), c.failure);
    }
    sork::PCI beyond;
    EXPECT_EQ(beyond.Configure({.port = 9,
                                .baud = 7,
                                .parity = sork::Parity::Even,
                                .dataBits = 4,
                                .stopBits = sork::kStopOne,
                                .lineMode = 0}),
              sork::kOpenNoPort);
    EXPECT_EQ(beyond.OpenFailure(), "нет такого порта");

    // A user who may not open the device: a child that has given up root, on a line only its
    // owner may use.
    ASSERT_EQ(chmod(free.SlavePath().c_str(), 0600), 0);
    const std::string permission = "нет доступа (пользователь в группе dialout?)";
    const std::string failed = FailedStepAsUnprivileged([&]() -> std::string {
        sork::PCI pci;
        pci.SetDevicePath(free.SlavePath());
        if (pci.Open() != sork::kOpenNoPort) return "opened";
        if (pci.OpenFailure() != permission) return "another cause: " + pci.OpenFailure();
        return "";
    });
    if (geteuid() != 0 && failed == "opened") GTEST_SKIP() << "the line's owner is this user";
    EXPECT_EQ(failed, "");
}

TEST_F(PciOnPty, LineErrorsAreMarkedWithEveryParity) {
    // Framing errors and breaks come with any parity setting; the kernel marks them only with
    // input checking and marking on, also where no parity bit is sent. A valid 0xFF then comes
    // doubled and must still pass unchanged (ByteFFSurvivesEveryParity).
    for (sork::Parity parity : kEveryParity) {
        SCOPED_TRACE(std::string(sork::ParityName(parity)));
        ASSERT_EQ(pci.Configure(SorkLineWith(parity)), sork::kOpenOk);
        const LineState state = StateOf(line.SlavePath());
        EXPECT_EQ(state.iflag & (INPCK | PARMRK), tcflag_t{INPCK | PARMRK});
        EXPECT_EQ(state.iflag & (IGNPAR | IGNBRK | BRKINT | ISTRIP), 0u);
    }
}

TEST_F(PciOnPty, BlockWriteToAUnitThatStopsReadingFailsWithinSeconds) {
    // The unit takes the handshake and the header, then reads no more of a long block: the
    // kernel's queues fill, and the block must fail at the first byte that is not taken instead
    // of waiting out each of the thousands after it.
    const Bytes block(60000, 0x5A);
    std::vector<kit::test::PeerStep> steps =
        kit::test::UnitBlockSteps(sork::kReadyWord, Bytes(4, 0), sork::kDirToSlave, block);
    steps.back() = {100, {}};  // the first bytes of the block, then nothing more is read
    kit::test::ScriptedPeer peer(line, steps, 3000);
    sork::KMASTER master(&pci, 500);
    ASSERT_EQ(pci.Open(), sork::kOpenOk);
    master.Setup(&pci, 1000, false);

    alarm(100);  // a transfer that never ends stops the test program instead of hanging it
    const auto start = Clock::now();
    EXPECT_FALSE(master.BlockTransfer(0x03, 0, block.data(), 60000, sork::kDirToSlave));
    const long ms = MsSince(start);
    alarm(0);
    EXPECT_EQ(master.GetStatus(), sork::kStatusFailure);
    EXPECT_TRUE(peer.Complete());
    EXPECT_LT(ms, 20000) << "the block write waited out the bytes the line did not take";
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
        EXPECT_EQ(pci.Configure({.port = 0,
                                 .baud = c.baud,
                                 .parity = static_cast<sork::Parity>(c.parity),
                                 .dataBits = c.dataBits,
                                 .stopBits = c.stopBits,
                                 .lineMode = 1}),
                  c.result);
        EXPECT_EQ(pci.IsOpen(), c.result == sork::kOpenOk);
        EXPECT_EQ(pci.Choice().baud, c.baud);  // the settings are stored whatever Open gave
        EXPECT_EQ(pci.Choice().lineMode, 1);
    }
    // A failed Open left no handle behind: another channel can take the port.
    EXPECT_EQ(pci.Configure({.port = 0,
                             .baud = 7,
                             .parity = sork::Parity::Even,
                             .dataBits = 0,
                             .stopBits = 0,
                             .lineMode = 0}),
              sork::kOpenRefused);
    sork::PCI other;
    other.SetDevicePath(line.SlavePath());
    EXPECT_EQ(other.Open(), sork::kOpenOk);
}

TEST(Pci, MissingDeviceStaysClosedAndEveryByteOperationTriesAgain) {
    kit::test::TempDir dir;
    const std::string path = (dir / "ttyNone").string();
    sork::PCI pci;
    pci.SetDevicePath(path);
    EXPECT_EQ(pci.Open(), sork::kOpenNoPort);
    EXPECT_FALSE(pci.IsOpen());
    sork::ReadStatus status = kUnset;
    EXPECT_EQ(pci.ReadByte(status), 0);
    EXPECT_EQ(status, sork::ReadStatus::Error);
    EXPECT_FALSE(pci.WriteByte(1));
    pci.Purge();
    EXPECT_FALSE(pci.IsOpen());

    // Each byte operation reopens on its own once the device is there.
    kit::test::PtyPair line;
    std::filesystem::create_symlink(line.SlavePath(), path);
    pci.Purge();
    EXPECT_TRUE(pci.IsOpen());
    pci.Close();
    // Opening discards what was waiting, so the read finds a quiet line on an open port.
    line.Write({0x33});
    ASSERT_TRUE(line.WaitQueued(1));
    EXPECT_EQ(pci.ReadByte(status), 0);
    EXPECT_EQ(status, sork::ReadStatus::Nothing);
    EXPECT_TRUE(pci.IsOpen());
    pci.Close();
    EXPECT_TRUE(pci.WriteByte(0x44));
    EXPECT_EQ(line.Read(1), (Bytes{0x44}));
}

}  // namespace
