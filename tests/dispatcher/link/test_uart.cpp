// kordo's UART driver on a pseudo-terminal: the line it sets, the waits in clock ticks, the
// discarding of waiting input, and a port that is not there.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dispatcher/link/Uart.h"
#include "dispatcher/widgets/TickTask.h"
#include "tests/support/Pty.h"
#include "tests/support/TempDir.h"

namespace {

using Clock = std::chrono::steady_clock;
using kordo::Uart;

// No error flags: what a receive that never set them leaves.
constexpr auto kUnsetFlags = static_cast<kordo::RecvError>(-1);

// Waits (at most a second) until the driver sees a byte waiting.
bool awaitReady(Uart& uart) {
    for (int i = 0; i < 1000; ++i) {
        if (uart.RxReady()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Raw bytes the kernel holds for the driver.
int waiting(const Uart& uart) {
    int n = 0;
    ioctl(uart.Descriptor(), FIONREAD, &n);
    return n;
}

long long msSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

TEST(Uart, EveryByteBothWays) {
    kit::test::PtyPair pty;
    Uart uart(0, pty.SlavePath());
    EXPECT_EQ(uart.InitPort(), 0);
    ASSERT_TRUE(uart.IsOpen());
    std::vector<std::uint8_t> all(256);
    for (int b = 0; b < 256; ++b) all[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(b);

    for (std::uint8_t b : all) uart.SendByte(b);
    EXPECT_EQ(pty.Read(all.size()), all);

    // 0xFF arrives doubled from a line that marks errors; it is read as the byte it is.
    pty.Write(all);
    ASSERT_TRUE(awaitReady(uart));
    std::vector<std::uint8_t> got;
    got.reserve(all.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        auto flags = kUnsetFlags;
        got.push_back(uart.RecvByte(flags));
        ASSERT_EQ(flags, kordo::RecvError::None) << "byte " << i;
    }
    EXPECT_EQ(got, all);
    EXPECT_FALSE(uart.RxReady());
}

TEST(Uart, InitPortDiscardsAllWaitingInput) {
    kit::test::PtyPair pty;
    Uart uart(0, pty.SlavePath());
    uart.InitPort();
    pty.Write({0x11, 0x22, 0x33, 0xFF});
    // All four have arrived (the 0xFF doubled, as a line that marks errors gives it).
    for (int i = 0; i < 1000 && waiting(uart) < 5; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(waiting(uart), 5);
    uart.InitPort();
    EXPECT_FALSE(uart.RxReady());
    // What comes after is read again.
    pty.Write({0x44});
    ASSERT_TRUE(awaitReady(uart));
    auto flags = kUnsetFlags;
    EXPECT_EQ(uart.RecvByte(flags), 0x44);
    EXPECT_EQ(flags, kordo::RecvError::None);
}

TEST(Uart, SilentLineTimesOutAfterNineTicks) {
    kit::test::PtyPair pty;
    Uart uart(0, pty.SlavePath());
    uart.InitPort();
    const auto start = Clock::now();
    auto flags = kUnsetFlags;
    EXPECT_EQ(uart.RecvByte(flags), 0);
    EXPECT_EQ(flags, kordo::RecvError::TimedOut);
    // The deadline is 9 ticks on from the current one, so at least 8 whole ticks pass.
    EXPECT_GE(msSince(start), 8 * kordo::kTickMs);

    auto status = static_cast<sork::ReadStatus>(-1);
    EXPECT_EQ(uart.ReadByte(status), 0);
    EXPECT_EQ(status, sork::ReadStatus::Nothing);
}

TEST(Uart, APortThatCannotBeOpenedWritesNothingAndTimesOut) {
    kit::test::TempDir dir;
    Uart uart(2, (dir / "no-such-line").string());
    EXPECT_EQ(uart.InitPort(), 0);
    EXPECT_FALSE(uart.IsOpen());
    EXPECT_EQ(uart.Descriptor(), -1);
    EXPECT_FALSE(uart.RxReady());
    EXPECT_FALSE(uart.WriteByte(0x10));
    const auto start = Clock::now();
    auto flags = kUnsetFlags;
    EXPECT_EQ(uart.RecvByte(flags), 0);
    EXPECT_EQ(flags, kordo::RecvError::TimedOut);
    EXPECT_GE(msSince(start), 8 * kordo::kTickMs);
}

TEST(Uart, ALineHeldByAnotherIsNotTaken) {
    kit::test::PtyPair pty;
    Uart first(0, pty.SlavePath());
    first.InitPort();
    ASSERT_TRUE(first.IsOpen());
    Uart second(0, pty.SlavePath());
    second.InitPort();
    EXPECT_FALSE(second.IsOpen());
    first.Close();
    second.InitPort();
    EXPECT_TRUE(second.IsOpen());
}

TEST(Uart, TheLineGetsItsSettingsBackOnClose) {
    kit::test::PtyPair pty;
    const int probe = ::open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(probe, 0);
    auto marks = [&] {
        termios t{};
        tcgetattr(probe, &t);
        return (t.c_iflag & PARMRK) != 0 && (t.c_cflag & CSTOPB) != 0;
    };
    EXPECT_FALSE(marks());
    Uart uart(0, pty.SlavePath());
    uart.InitPort();
    EXPECT_TRUE(marks());  // 2 stop bits, line errors marked
    uart.SendByte(0x10);
    uart.Close();
    EXPECT_FALSE(marks());
    EXPECT_EQ(pty.Read(1), std::vector<std::uint8_t>{0x10});
    ::close(probe);
}

TEST(Uart, SetsTheSorkLine) {
    // 9600 baud, 8 data bits, 2 stop bits, raw and non-blocking reads, line errors marked. A
    // pseudo-terminal keeps all of it but the parity bit, which it silently clears.
    kit::test::PtyPair pty;
    const int probe = ::open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(probe, 0);
    Uart uart(0, pty.SlavePath());
    uart.InitPort();
    ASSERT_TRUE(uart.IsOpen());
    termios t{};
    ASSERT_EQ(tcgetattr(probe, &t), 0);
    EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B9600));
    EXPECT_EQ(cfgetispeed(&t), static_cast<speed_t>(B9600));
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_NE(t.c_cflag & CSTOPB, 0U);
    EXPECT_NE(t.c_cflag & CREAD, 0U);
    EXPECT_NE(t.c_cflag & CLOCAL, 0U);
    EXPECT_EQ(t.c_iflag & (INPCK | PARMRK), static_cast<tcflag_t>(INPCK | PARMRK));
    EXPECT_EQ(t.c_iflag & (ISTRIP | IGNPAR | IXON | ICRNL), 0U);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0U);
    EXPECT_EQ(t.c_oflag & OPOST, 0U);
    ::close(probe);
}

TEST(Uart, PortRuleNamesTheDevice) {
    setenv("SORK_COM3", "/dev/null-line", 1);
    EXPECT_EQ(Uart(2).DevicePath(), "/dev/null-line");
    unsetenv("SORK_COM3");
    EXPECT_EQ(Uart(2).DevicePath(), "/dev/ttyS2");
    EXPECT_EQ(Uart(2, "/dev/other").DevicePath(), "/dev/other");
}

TEST(Uart, AHungUpLineHasNoByteWaiting) {
    auto pty = std::make_unique<kit::test::PtyPair>();
    Uart uart(0, pty->SlavePath());
    uart.InitPort();
    ASSERT_TRUE(uart.IsOpen());
    pty.reset();  // the far end goes
    EXPECT_FALSE(uart.RxReady());
    auto flags = kUnsetFlags;
    EXPECT_EQ(uart.RecvByte(flags), 0);
    EXPECT_EQ(flags, kordo::RecvError::TimedOut);
    uart.SendByte(0x10);  // goes nowhere, and does not hang
}

// An adapter pulled out and put back: the line is let go and says it has gone, until the next
// InitPort finds the device at its path again.
TEST(Uart, ALineThatHungUpIsOpenedAgainOnceItIsBack) {
    kit::test::TempDir dir;
    const std::string path = (dir / "ttyUSB0").string();
    auto pty = std::make_unique<kit::test::PtyPair>();
    std::filesystem::create_symlink(pty->SlavePath(), path);
    Uart uart(0, path);
    uart.InitPort();
    ASSERT_TRUE(uart.IsOpen());
    EXPECT_FALSE(uart.Gone());

    pty.reset();
    std::filesystem::remove(path);
    auto flags = kUnsetFlags;
    uart.RecvByte(flags);
    EXPECT_EQ(flags, kordo::RecvError::TimedOut);
    EXPECT_FALSE(uart.IsOpen());
    EXPECT_TRUE(uart.Gone());
    EXPECT_EQ(uart.GoneText(), path + ": устройство отключено");
    uart.InitPort();  // not back yet
    EXPECT_TRUE(uart.Gone());

    pty = std::make_unique<kit::test::PtyPair>();
    std::filesystem::create_symlink(pty->SlavePath(), path);
    uart.InitPort();
    ASSERT_TRUE(uart.IsOpen());
    EXPECT_FALSE(uart.Gone());
    EXPECT_EQ(uart.GoneText(), "");
    uart.SendByte(0x5A);
    EXPECT_EQ(pty->Read(1), std::vector<std::uint8_t>{0x5A});
}

}  // namespace
