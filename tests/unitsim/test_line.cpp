// The simulated unit's end of a serial device, set up through the serial port channel's line
// layer: any rate, the frame of the command line, bytes as they come.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "protocol/Bytes.h"
#include "tests/support/Process.h"
#include "tests/support/Pty.h"
#include "unitsim/Line.h"

namespace {

using sork::Bytes;

// Reads what arrives on fd until it has been quiet for 100 ms.
Bytes Drain(int fd) {
    Bytes out;
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) return out;
        std::uint8_t buf[64];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) return out;
        out.insert(out.end(), buf, buf + n);
    }
}

TEST(UnitLine, DeviceTakesAnyRateAndTheFrameOfTheCommandLine) {
    struct Case {
        std::uint32_t baud;
        sork::Parity parity;
        int dataBits, stopBits;
    };
    // 14400 and 56000 have no termios constant: the arbitrary-rate interface. (A pseudo-terminal
    // keeps 8 data bits and no parity whatever it is given.)
    const Case cases[] = {
        {9600, sork::Parity::Even, 8, 1},  {14400, sork::Parity::Mark, 7, 2},
        {56000, sork::Parity::None, 5, 1}, {115200, sork::Parity::Space, 6, 2},
        {300, sork::Parity::Odd, 8, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.baud);
        kit::test::PtyPair pair;
        unitsim::Options options;
        options.device = pair.SlavePath();
        options.baud = c.baud;
        options.parity = c.parity;
        options.dataBits = c.dataBits;
        options.stopBits = c.stopBits;
        unitsim::OpenLine line = unitsim::OpenDevice(options);
        ASSERT_GE(line.fd, 0) << line.error;
        EXPECT_EQ(line.error, "");
        EXPECT_EQ(line.path, pair.SlavePath());

        termios t{};
        ASSERT_EQ(tcgetattr(line.fd, &t), 0);
        EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.stopBits == 2);
        EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
        EXPECT_EQ(t.c_iflag & (PARMRK | ICRNL | IXON), 0u);

        // Bytes pass unchanged both ways; a 0xFF is not doubled for the unit.
        pair.Write({0xFF, 0x00, 0x0D, 0x11});
        EXPECT_EQ(Drain(line.fd), (Bytes{0xFF, 0x00, 0x0D, 0x11}));
        const std::uint8_t answer[] = {0xFF, 0x0A};
        ASSERT_EQ(::write(line.fd, answer, sizeof answer), 2);
        EXPECT_EQ(pair.Read(2), (Bytes{0xFF, 0x0A}));
        unitsim::CloseLine(line);
        EXPECT_EQ(line.fd, -1);
    }
}

// A cooked line, as a terminal or an unused serial device is left.
termios MakeCooked(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY);
    termios t{};
    tcgetattr(fd, &t);
    t.c_lflag |= ICANON | ECHO | ISIG;
    t.c_iflag |= ICRNL | IXON;
    t.c_oflag |= OPOST | ONLCR;
    tcsetattr(fd, TCSANOW, &t);
    tcgetattr(fd, &t);
    ::close(fd);
    return t;
}

bool SameModes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag;
}

termios ModesOf(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY);
    termios t{};
    tcgetattr(fd, &t);
    ::close(fd);
    return t;
}

// The device's own settings come back when the unit lets it go, as the loader's port does.
TEST(UnitLine, DeviceGetsItsSettingsBackOnClose) {
    kit::test::PtyPair pair;
    const termios before = MakeCooked(pair.SlavePath());
    unitsim::Options options;
    options.device = pair.SlavePath();
    options.baud = 19200;
    unitsim::OpenLine line = unitsim::OpenDevice(options);
    ASSERT_GE(line.fd, 0) << line.error;
    EXPECT_FALSE(SameModes(ModesOf(pair.SlavePath()), before));
    unitsim::CloseLine(line);
    EXPECT_TRUE(SameModes(ModesOf(pair.SlavePath()), before));
}

// A unit started from a terminal and pointed at it (as /dev/tty or by its name) would read the
// keyboard as its line and leave the terminal raw, Ctrl+C included: it is refused untouched. The
// child makes a pseudo-terminal its controlling terminal.
TEST(UnitLine, TheProgramsOwnTerminalIsRefused) {
    kit::test::PtyPair terminal;
    const termios before = MakeCooked(terminal.SlavePath());
    const std::string failed = kit::test::FailedStepInChild([&]() -> std::string {
        if (setsid() < 0) return "a session of its own";
        const int fd = ::open(terminal.SlavePath().c_str(), O_RDWR);
        if (fd < 0 || ioctl(fd, TIOCSCTTY, 0) != 0) return "the controlling terminal";
        for (const std::string& path : {std::string("/dev/tty"), terminal.SlavePath()}) {
            unitsim::Options options;
            options.device = path;
            unitsim::OpenLine line = unitsim::OpenDevice(options);
            if (line.fd >= 0) return path + ": opened";
            if (line.error != path + ": the program's own terminal, not a serial line")
                return path + ": another message, " + line.error;
            if (!SameModes(ModesOf(terminal.SlavePath()), before))
                return path + ": settings changed";
        }
        return "";
    });
    EXPECT_EQ(failed, "");
    EXPECT_TRUE(SameModes(ModesOf(terminal.SlavePath()), before));
}

TEST(UnitLine, MissingDeviceNamesItself) {
    unitsim::Options options;
    options.device = "/nonexistent/ttyUSB9";
    const unitsim::OpenLine line = unitsim::OpenDevice(options);
    EXPECT_LT(line.fd, 0);
    EXPECT_EQ(line.error.rfind("/nonexistent/ttyUSB9: ", 0), 0u) << line.error;
}

TEST(UnitLine, PseudoTerminalIsRawForTheMaster) {
    unitsim::OpenLine line = unitsim::OpenPseudoTerminal();
    ASSERT_GE(line.fd, 0) << line.error;
    const int master = ::open(line.path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(master, 0);
    const std::uint8_t bytes[] = {0xFF, 0x0D, 0x03};
    ASSERT_EQ(::write(master, bytes, sizeof bytes), 3);
    EXPECT_EQ(Drain(line.fd), (Bytes{0xFF, 0x0D, 0x03}));
    ::close(master);
    unitsim::CloseLine(line);
}

}  // namespace
