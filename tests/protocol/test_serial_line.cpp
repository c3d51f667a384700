// The serial line class every program takes its line through, on real pseudo-terminals: who may
// take a line (the device lock, the kernel's exclusive mode, the program's own terminal), the
// settings it applies and gives back, receiving with its wait and its hang-up, sending, and the
// words for every fault.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "protocol/Bytes.h"
#include "protocol/SerialLine.h"
#include "tests/support/Process.h"
#include "tests/support/Pty.h"
#include "tests/support/TempDir.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using sork::Bytes;
using sork::LineFault;
using sork::LineInput;
using sork::SerialLine;

long MsSince(Clock::time_point start) {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// The Сорк line as kordo and the loader's default set it.
const sork::LineSettings kSork{9600, 8, sork::Parity::Even, false, true};

using kit::test::FailedStepInChild;

termios ModesOf(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    termios t{};
    tcgetattr(fd, &t);
    ::close(fd);
    return t;
}

bool SameModes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME];
}

// Puts a line in a cooked mode no program of the kit would choose.
termios MakeCooked(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    termios t{};
    tcgetattr(fd, &t);
    t.c_lflag |= ECHO | ICANON | ISIG;
    t.c_iflag |= ICRNL | IXON;
    t.c_oflag |= OPOST | ONLCR;
    cfsetspeed(&t, B1200);
    t.c_cc[VMIN] = 1;
    tcsetattr(fd, TCSANOW, &t);
    ::close(fd);
    return ModesOf(path);
}

// The exclusive-mode flag of a line, as another program sees it.
bool ExclusiveFlag(int fd) {
    int exclusive = 0;
    ioctl(fd, TIOCGEXCL, &exclusive);
    return exclusive != 0;
}

TEST(SerialLine, TheProgramsOwnTerminalIsNeverTaken) {
    // Three ways a program meets its own terminal: its controlling terminal by name, the same
    // as /dev/tty, and a terminal that is no controlling one but where its output goes
    // (`zemtab-cli identify --port A > A`). Each is refused untouched; the child makes the
    // first pseudo-terminal its controlling one and sends its output to the second.
    kit::test::PtyPair terminal;
    kit::test::PtyPair output;
    const termios before = MakeCooked(terminal.SlavePath());
    const termios outputBefore = MakeCooked(output.SlavePath());
    const std::string failed = FailedStepInChild([&]() -> std::string {
        if (setsid() < 0) return "a session of its own";
        const int fd = ::open(terminal.SlavePath().c_str(), O_RDWR);
        if (fd < 0 || ioctl(fd, TIOCSCTTY, 0) != 0) return "the controlling terminal";
        const int out = ::open(output.SlavePath().c_str(), O_RDWR | O_NOCTTY);
        if (out < 0 || dup2(out, STDOUT_FILENO) < 0) return "standard output";
        const struct {
            std::string path;
            const char* what;
        } own[] = {{terminal.SlavePath(), "the controlling terminal"},
                   {"/dev/tty", "/dev/tty"},
                   {output.SlavePath(), "standard output"}};
        for (const auto& o : own) {
            SerialLine line;
            if (line.Open(o.path)) return std::string(o.what) + " taken";
            if (line.Fault() != LineFault::OwnTerminal || line.IsOpen())
                return std::string(o.what) + ": another fault";
        }
        // Another terminal is taken as a line as before.
        kit::test::PtyPair other;
        SerialLine line;
        if (!line.Open(other.SlavePath()) || !line.Apply(kSork)) return "an unrelated line refused";
        return "";
    });
    EXPECT_EQ(failed, "");
    EXPECT_TRUE(SameModes(ModesOf(terminal.SlavePath()), before));
    EXPECT_TRUE(SameModes(ModesOf(output.SlavePath()), outputBefore));
    EXPECT_EQ(output.Drain(50), Bytes{});
}

TEST(SerialLine, TheLockDecidesAndExclusiveModeLastsWhileTheLineIsHeld) {
    kit::test::PtyPair pty;
    const int probe = ::open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(probe, 0);
    {
        SerialLine first;
        ASSERT_TRUE(first.Open(pty.SlavePath()));
        EXPECT_TRUE(ExclusiveFlag(probe));
        SerialLine second;
        EXPECT_FALSE(second.Open(pty.SlavePath()));
        EXPECT_EQ(second.Fault(), LineFault::Held);
        EXPECT_FALSE(second.IsOpen());

        // Moved, the line is held by its new owner alone.
        SerialLine moved = std::move(first);
        EXPECT_TRUE(moved.IsOpen());
        EXPECT_FALSE(second.Open(pty.SlavePath()));
        moved.Close();
        EXPECT_FALSE(ExclusiveFlag(probe));
        EXPECT_TRUE(second.Open(pty.SlavePath()));
        EXPECT_EQ(second.Fault(), LineFault::None);
    }
    // The destructor let go as well.
    EXPECT_FALSE(ExclusiveFlag(probe));
    ::close(probe);
}

TEST(SerialLine, SettingsAreAppliedAndTheOldOnesComeBack) {
    kit::test::PtyPair pty;
    const termios before = MakeCooked(pty.SlavePath());
    SerialLine line;
    ASSERT_TRUE(line.Open(pty.SlavePath()));
    EXPECT_TRUE(SameModes(ModesOf(pty.SlavePath()), before));  // Open alone changes nothing
    ASSERT_TRUE(line.Apply({19200, 7, sork::Parity::Odd, true, true}));
    termios t{};
    ASSERT_EQ(tcgetattr(line.Descriptor(), &t), 0);
    EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B19200));
    EXPECT_NE(t.c_cflag & CSTOPB, 0U);
    EXPECT_NE(t.c_cflag & (CREAD | CLOCAL), 0U);
    EXPECT_EQ(t.c_iflag & (INPCK | PARMRK), static_cast<tcflag_t>(INPCK | PARMRK));
    EXPECT_EQ(t.c_iflag & (ISTRIP | IGNPAR | IXON | ICRNL), 0U);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0U);
    EXPECT_EQ(t.c_oflag & OPOST, 0U);
    EXPECT_EQ(t.c_cc[VMIN], 0);
    EXPECT_EQ(t.c_cc[VTIME], 0);

    // Settings the line refuses leave it open with what it had.
    EXPECT_FALSE(line.Apply({9600, 4, sork::Parity::Even, false, true}));
    EXPECT_EQ(line.Fault(), LineFault::Refused);
    EXPECT_TRUE(line.IsOpen());
    line.Close();
    EXPECT_TRUE(SameModes(ModesOf(pty.SlavePath()), before));
}

// A program started from the desktop menu has /dev/null as its standard input, output and error:
// /dev/null given as a line is no serial line, not the program's terminal; a terminal that is
// standard error is the program's own; a terminal that is none of them is a line.
TEST(SerialLine, OnlyATerminalIsTheProgramsOwnTerminal) {
    kit::test::PtyPair own;
    kit::test::PtyPair foreign;
    struct Case {
        std::string path;
        bool opens;
        LineFault fault;  // after Open, or after Apply when it opens
    };
    const std::vector<Case> cases = {
        {"/dev/null", true, LineFault::NotALine},
        {own.SlavePath(), false, LineFault::OwnTerminal},
        {foreign.SlavePath(), true, LineFault::None},
    };
    const std::string failed = FailedStepInChild([&]() -> std::string {
        const int null = ::open("/dev/null", O_RDWR);
        const int err = ::open(own.SlavePath().c_str(), O_RDWR | O_NOCTTY);
        if (null < 0 || err < 0 || dup2(null, STDIN_FILENO) < 0 || dup2(null, STDOUT_FILENO) < 0 ||
            dup2(err, STDERR_FILENO) < 0)
            return "set-up";
        for (const Case& c : cases) {
            SerialLine line;
            if (line.Open(c.path) != c.opens) return c.path + ": opens";
            if (c.opens && line.Apply(kSork) != (c.fault == LineFault::None))
                return c.path + ": applies";
            if (line.Fault() != c.fault) return c.path + ": fault";
        }
        return "";
    });
    EXPECT_EQ(failed, "");
}

TEST(SerialLine, FaultsOfOpenAndApply) {
    kit::test::TempDir dir;
    const std::string plain = (dir / "plain").string();
    kit::test::WriteFile(plain, "x");
    SerialLine line;
    EXPECT_FALSE(line.Open((dir / "ttyNone").string()));
    EXPECT_EQ(line.Fault(), LineFault::NoDevice);
    EXPECT_EQ(line.ErrorNumber(), ENOENT);
    ASSERT_TRUE(line.Open(plain));  // a plain file opens, and is no line
    EXPECT_EQ(line.Fault(), LineFault::None);
    EXPECT_FALSE(line.Apply(kSork));
    EXPECT_EQ(line.Fault(), LineFault::NotALine);
    line.Close();
    EXPECT_FALSE(line.Open(dir.Path().string()));  // a folder: an error of the system's
    EXPECT_EQ(line.Fault(), LineFault::Other);
    EXPECT_EQ(line.ErrorNumber(), EISDIR);
}

// A line on the slave side of a fresh pair, set to the Сорк line.
struct LineOnPty : ::testing::Test {
    std::unique_ptr<kit::test::PtyPair> pty = std::make_unique<kit::test::PtyPair>();
    SerialLine line;
    void SetUp() override {
        ASSERT_TRUE(line.Open(pty->SlavePath()));
        ASSERT_TRUE(line.Apply(kSork));
    }
};

TEST_F(LineOnPty, ReceiveTakesBytesAsSentAndTimesOutOnASilentLine) {
    pty->Write({0x41, 0xFF, 0x00, 0xFF, 0xFF});  // each 0xFF comes doubled from a marking line
    Bytes got;
    for (int i = 0; i < 5; ++i) {
        std::uint8_t byte = 0x77;
        EXPECT_EQ(line.Receive(byte, 1000ms), LineInput::Byte) << i;
        got.push_back(byte);
    }
    EXPECT_EQ(got, (Bytes{0x41, 0xFF, 0x00, 0xFF, 0xFF}));
    EXPECT_FALSE(line.ByteReady());
    const auto start = Clock::now();
    std::uint8_t byte = 0x77;
    EXPECT_EQ(line.Receive(byte, 60ms), LineInput::TimedOut);
    EXPECT_EQ(byte, 0);
    EXPECT_GE(MsSince(start), 55);
    // A byte that comes within the wait is taken when it comes.
    std::thread later([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        pty->Write({0x5A});
    });
    EXPECT_EQ(line.Receive(byte, 2000ms), LineInput::Byte);
    EXPECT_EQ(byte, 0x5A);
    later.join();
}

TEST_F(LineOnPty, UnmarkedLineHandsEveryByteOnAsItCame) {
    ASSERT_TRUE(line.Apply({9600, 8, sork::Parity::None, false, false}));
    pty->Write({0xFF, 0x00, 0x41});
    Bytes got;
    std::uint8_t byte = 0;
    while (line.Receive(byte, 100ms) == LineInput::Byte) got.push_back(byte);
    EXPECT_EQ(got, (Bytes{0xFF, 0x00, 0x41}));
}

TEST_F(LineOnPty, AHungUpLineSaysSoAtOnceAndHasNoByteWaiting) {
    pty.reset();  // the far end goes
    EXPECT_FALSE(line.ByteReady());
    const auto start = Clock::now();
    std::uint8_t byte = 0x77;
    EXPECT_EQ(line.Receive(byte, 5000ms), LineInput::HungUp);
    EXPECT_EQ(byte, 0);
    EXPECT_LT(MsSince(start), 2500);
    EXPECT_FALSE(line.Send(0x10, 5000ms));  // goes nowhere, and does not wait
    EXPECT_LT(MsSince(start), 2500);
}

TEST_F(LineOnPty, SendReachesTheFarEndAndGivesUpOnALineThatStaysFull) {
    for (std::uint8_t b : {0x00, 0xFF, 0x0D, 0x0A}) EXPECT_TRUE(line.Send(b, 50ms));
    EXPECT_EQ(pty->Read(4), (Bytes{0x00, 0xFF, 0x0D, 0x0A}));
    // Nobody reads the far end: the queues fill, then a send gives up after its wait, and
    // every byte it took is on the line in order.
    Bytes sent;
    while (line.Send(static_cast<std::uint8_t>(sent.size() * 5 + 1), 50ms)) {
        sent.push_back(static_cast<std::uint8_t>(sent.size() * 5 + 1));
        ASSERT_LT(sent.size(), 4u << 20) << "the line never filled";
    }
    const auto start = Clock::now();
    EXPECT_FALSE(line.Send(0x00, 50ms));
    EXPECT_GE(MsSince(start), 45);
    EXPECT_EQ(pty->Drain(200), sent);
    EXPECT_TRUE(line.Send(0x5A, 50ms));
    EXPECT_EQ(pty->Read(1), (Bytes{0x5A}));
}

TEST_F(LineOnPty, DiscardInputDropsWhatWaitsAndNothingThatComesAfter) {
    pty->Write({1, 2, 0xFF});
    ASSERT_TRUE(pty->WaitQueued(3));
    line.DiscardInput();
    EXPECT_FALSE(line.ByteReady());
    pty->Write({3});
    std::uint8_t byte = 0;
    EXPECT_EQ(line.Receive(byte, 1000ms), LineInput::Byte);
    EXPECT_EQ(byte, 3);
}

TEST(SerialLine, AClosedLineReceivesNothingAndSendsNothing) {
    SerialLine line;
    std::uint8_t byte = 0x77;
    EXPECT_EQ(line.Receive(byte, 0ms), LineInput::HungUp);
    EXPECT_EQ(byte, 0);
    EXPECT_FALSE(line.Send(0x10, 0ms));
    EXPECT_FALSE(line.ByteReady());
    EXPECT_EQ(line.Descriptor(), -1);
    line.DiscardInput();
    line.Close();
}

}  // namespace
