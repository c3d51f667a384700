// kordo as a child whose controlling terminal is a pseudo-terminal: how it ends when its input
// ends, when the terminal hangs up, and when a signal asks it to end, and what it leaves the
// terminal in.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include "tests/support/TempDir.h"

namespace kordo {
namespace {

constexpr tcflag_t kCookedModes = ECHO | ICANON | ISIG | IEXTEN;
// xterm's sequence for leaving the alternate screen, sent as curses gives the terminal back.
const std::string kLeaveAlternateScreen = "\x1b[?1049l";

struct KordoStart {
    bool stdinFromNull = false;      // standard input is /dev/null; the screen is the terminal
    bool ignoreHangup = false;       // started with SIGHUP ignored, as nohup starts a program
    const char* argument = nullptr;  // one command-line argument, or none
};

class KordoOnPty {
public:
    explicit KordoOnPty(const kit::test::TempDir& dir, KordoStart options = {}) {
        int slave = -1;
        winsize size{};
        size.ws_row = 25;
        size.ws_col = 80;
        if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0) {
            ADD_FAILURE() << "no pseudo-terminal";
            return;
        }
        // A terminal as a shell leaves it: cooked, with echo.
        termios modes{};
        tcgetattr(slave, &modes);
        modes.c_lflag |= kCookedModes;
        tcsetattr(slave, TCSANOW, &modes);
        // The test's own descriptor of the terminal, to read its modes after kordo has gone.
        slave_ = open(ttyname(slave), O_RDWR | O_NOCTTY);
        const std::string kordo = kit::test::BinaryPath("dispatcher/shell/kordo").string();
        pid_ = fork();
        if (pid_ == 0) {
            setsid();
            ioctl(slave, TIOCSCTTY, 0);
            const int in = options.stdinFromNull ? open("/dev/null", O_RDONLY) : slave;
            if (options.ignoreHangup) ::signal(SIGHUP, SIG_IGN);
            dup2(in, 0);
            dup2(slave, 1);
            dup2(slave, 2);
            for (int fd = 3; fd < 256; ++fd) close(fd);
            if (chdir(dir.Path().c_str()) != 0) _exit(126);
            setenv("TERM", "xterm-256color", 1);
            setenv("LANG", "C.UTF-8", 1);
            execl(kordo.c_str(), kordo.c_str(), options.argument, static_cast<char*>(nullptr));
            _exit(127);
        }
        close(slave);
    }
    ~KordoOnPty() {
        if (pid_ > 0 && !waited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        closeMaster();
        if (slave_ >= 0) close(slave_);
    }
    KordoOnPty(const KordoOnPty&) = delete;
    KordoOnPty& operator=(const KordoOnPty&) = delete;

    // Reads the screen's bytes until text has arrived (ten seconds at most).
    bool waitForOutput(const std::string& text) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (output_.find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > end) return false;
            ReadSome(100);
        }
        return true;
    }
    // Waits for kordo to end (ten seconds at most), reading its output meanwhile so that it never
    // blocks on a full terminal. The wait status, or -1 when it did not end.
    int waitForEnd() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                waited_ = true;
                while (ReadSome(50)) {
                }
                return status;
            }
            if (!ReadSome(20)) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }
    // Never kill(-1, ...) or the test's own group when the fork failed.
    void signal(int sig) const {
        if (pid_ > 0) kill(pid_, sig);
    }
    // Hangs the terminal up, as a terminal window that is closed.
    void closeMaster() {
        if (master_ >= 0) close(master_);
        master_ = -1;
    }
    termios modesNow() const {
        termios t{};
        tcgetattr(slave_, &t);
        return t;
    }
    const std::string& output() const { return output_; }
    std::size_t outputSize() const { return output_.size(); }

private:
    bool ReadSome(int timeoutMs) {
        if (master_ < 0) return false;
        pollfd p{master_, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0 || (p.revents & POLLIN) == 0) return false;
        char buf[4096];
        const ssize_t n = read(master_, buf, sizeof buf);
        if (n <= 0) return false;
        output_.append(buf, static_cast<std::size_t>(n));
        return true;
    }

    int master_ = -1;
    int slave_ = -1;
    pid_t pid_ = -1;
    bool waited_ = false;
    std::string output_;
};

std::string describe(int status) {
    if (status == -1) return "still running";
    if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return std::string("killed by ") + strsignal(WTERMSIG(status));
    return "status " + std::to_string(status);
}

TEST(KordoTerminal, ASignalToEndGivesTheTerminalBackAndExitsWithZero) {
    for (const int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
        kit::test::TempDir dir;
        KordoOnPty kordo(dir);
        ASSERT_TRUE(kordo.waitForOutput("Клиент")) << strsignal(sig) << kordo.output();
        const std::size_t before = kordo.outputSize();
        kordo.signal(sig);
        const int status = kordo.waitForEnd();
        EXPECT_EQ(describe(status), "exit 0") << strsignal(sig);
        EXPECT_EQ(kordo.modesNow().c_lflag & kCookedModes, kCookedModes) << strsignal(sig);
        EXPECT_NE(kordo.output().find(kLeaveAlternateScreen, before), std::string::npos)
            << strsignal(sig);
    }
}

TEST(KordoTerminal, ASecondSignalEndsAtOnceWithTheTerminalBack) {
    // Both signals are delivered together as kordo continues: the first asks it to end, the
    // second finds that still pending and ends it there and then.
    kit::test::TempDir dir;
    KordoOnPty kordo(dir);
    ASSERT_TRUE(kordo.waitForOutput("Клиент")) << kordo.output();
    const std::size_t before = kordo.outputSize();
    kordo.signal(SIGSTOP);
    kordo.signal(SIGHUP);
    kordo.signal(SIGTERM);
    kordo.signal(SIGCONT);
    const int status = kordo.waitForEnd();
    ASSERT_TRUE(WIFSIGNALED(status)) << describe(status);
    EXPECT_EQ(WTERMSIG(status), SIGTERM) << describe(status);
    EXPECT_EQ(kordo.modesNow().c_lflag & kCookedModes, kCookedModes);
    EXPECT_NE(kordo.output().find(kLeaveAlternateScreen, before), std::string::npos);
}

// --version on a terminal: the line, and the terminal left as the shell had it, no screen set up.
TEST(KordoTerminal, VersionLeavesTheTerminalAlone) {
    kit::test::TempDir dir;
    KordoOnPty kordo(dir, {.argument = "--version"});
    EXPECT_EQ(describe(kordo.waitForEnd()), "exit 0");
    EXPECT_EQ(kordo.output(), std::string("kordo ") + KIT_VERSION + "\r\n");
    EXPECT_EQ(kordo.modesNow().c_lflag & kCookedModes, kCookedModes);
    EXPECT_FALSE(std::filesystem::exists(dir / "kordo.env"));
}

TEST(KordoTerminal, EndsWithZeroWhenItsInputEnds) {
    {
        // The terminal hangs up under it.
        kit::test::TempDir dir;
        KordoOnPty kordo(dir);
        ASSERT_TRUE(kordo.waitForOutput("Клиент")) << kordo.output();
        kordo.closeMaster();
        EXPECT_EQ(describe(kordo.waitForEnd()), "exit 0");
    }
    {
        // Standard input is empty from the start; the screen is still a terminal.
        kit::test::TempDir dir;
        KordoOnPty kordo(dir, {.stdinFromNull = true});
        EXPECT_EQ(describe(kordo.waitForEnd()), "exit 0");
        EXPECT_EQ(kordo.modesNow().c_lflag & kCookedModes, kCookedModes);
        EXPECT_FALSE(std::filesystem::exists(dir / "kordo.env"));
    }
    {
        // The terminal hangs up under a kordo that ignores SIGHUP: its input ends all the same.
        kit::test::TempDir dir;
        KordoOnPty kordo(dir, {.ignoreHangup = true});
        ASSERT_TRUE(kordo.waitForOutput("Клиент")) << kordo.output();
        kordo.closeMaster();
        EXPECT_EQ(describe(kordo.waitForEnd()), "exit 0");
    }
}

TEST(KordoTerminal, TheUsageWaitEndsOnASignalWithTheTerminalBack) {
    // The wait for a key takes Ctrl+C as a key; a signal from outside ends it too.
    kit::test::TempDir dir;
    int master = -1;
    int slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    termios modes{};
    tcgetattr(slave, &modes);
    modes.c_lflag |= kCookedModes;
    tcsetattr(slave, TCSANOW, &modes);
    const std::string kordo = kit::test::BinaryPath("dispatcher/shell/kordo").string();
    const pid_t pid = fork();
    ASSERT_GE(pid, 0) << "fork failed";
    if (pid == 0) {
        setsid();
        ioctl(slave, TIOCSCTTY, 0);
        dup2(slave, 0);
        dup2(slave, 1);
        dup2(slave, 2);
        for (int fd = 3; fd < 256; ++fd) close(fd);
        execl(kordo.c_str(), kordo.c_str(), "/c9", static_cast<char*>(nullptr));
        _exit(127);
    }
    std::string out;
    for (int i = 0; i < 200 && out.find("/c1") == std::string::npos; ++i) {
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, 50) > 0) {
            char buf[512];
            const ssize_t n = read(master, buf, sizeof buf);
            if (n > 0) out.append(buf, static_cast<std::size_t>(n));
        }
    }
    ASSERT_NE(out.find("/c1"), std::string::npos) << out;
    // The text is out; the wait for the key follows it at once and turns echo off.
    for (int i = 0; i < 100; ++i) {
        termios now{};
        tcgetattr(slave, &now);
        if ((now.c_lflag & ECHO) == 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGTERM);
    int status = -1;
    for (int i = 0; i < 200 && waitpid(pid, &status, WNOHANG) != pid; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(describe(status), "exit 0");
    termios after{};
    tcgetattr(slave, &after);
    EXPECT_EQ(after.c_lflag & kCookedModes, kCookedModes);
    if (status == -1) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    close(master);
    close(slave);
}

}  // namespace
}  // namespace kordo
