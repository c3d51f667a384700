// zemtab-cli's unit commands through network serial servers: the simulated unit's own raw TCP
// (unitsim --listen) and Debian's ser2net, raw and RFC 2217, in front of the unit's
// pseudo-terminal; and the failures of a server that refuses or hangs up.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/loader/cli/CliOnPort.h"
#include "tests/support/Process.h"
#include "tests/support/Ser2net.h"
#include "tests/support/SocatPair.h"
#include "tests/support/TempDir.h"
#include "tests/support/UnitProcess.h"

namespace {

using kit::test::ProcessResult;
using kit::test::UnitProcess;

using clitest::CliOnPort;

const std::string kSample = kit::test::SourcePath("examples/tank.fs").string();

// A listening socket on 127.0.0.1 with a free port; the port is refused once it is closed.
struct Listening {
    Listening() {
        fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 4) != 0 ||
            getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) != 0)
            return;  // port stays 0: the test's connection then fails its checks
        port = ntohs(a.sin_port);
    }
    ~Listening() {
        if (fd >= 0) close(fd);
    }
    std::string HostPort() const { return "127.0.0.1:" + std::to_string(port); }
    int fd = -1;
    unsigned port = 0;
};

// identify, write, read and compare through one line, each a run of its own.
void WriteReadCompare(const std::string& url) {
    kit::test::TempDir dir;
    ProcessResult r = CliOnPort({"identify"}, url);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "570 \tГотов\n");

    r = CliOnPort({"write", kSample}, url);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "570 \tГотов\n");

    const std::string out = (dir / "unit.fs").string();
    r = CliOnPort({"read", out}, url);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "570 \tГотов\n");

    r = CliOnPort({"compare", out}, url);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "570 \tГотов\nOKEY\n");
    r = CliOnPort({"compare", kSample}, url);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "570 \tГотов\nOKEY\n");
}

TEST(NetworkLines, UnitsimListeningOnRawTcp) {
    UnitProcess unit({"--row", "30", "--listen", "127.0.0.1:0"});
    ASSERT_TRUE(unit.Path().starts_with("socket://127.0.0.1:")) << unit.Path();
    WriteReadCompare(unit.Path());
    unit.Stop();
    EXPECT_EQ(unit.Exit(), 0);
}

// The unit's table data carries 0xFF bytes (the packed tables, checksums): RFC 2217 doubles them
// on the wire, and a compare of every byte read back catches one lost or left doubled.
TEST(NetworkLines, Ser2netRawAndRfc2217) {
    if (!kit::test::HaveSer2net()) GTEST_SKIP() << "ser2net is not installed";
    for (const bool rfc2217 : {false, true}) {
        SCOPED_TRACE(rfc2217 ? "rfc2217" : "raw");
        kit::test::TempDir dir;
        UnitProcess unit({"--row", "30"});
        ASSERT_FALSE(unit.Path().empty());
        kit::test::Ser2net server(dir.Path(), unit.Path(), rfc2217);
        ASSERT_FALSE(server.Url().empty());
        WriteReadCompare(server.Url());
    }
}

// The unit itself behind a device server: unitsim --device socket://... takes ser2net's port in
// front of one end of a socat line, zemtab-cli the other end.
TEST(NetworkLines, UnitsimOnADeviceServersPort) {
    if (!kit::test::HaveSer2net() || !kit::test::HaveSocat())
        GTEST_SKIP() << "ser2net or socat is not installed";
    kit::test::TempDir dir;
    kit::test::SocatPair line(dir.Path());
    ASSERT_TRUE(line.Ready());
    kit::test::Ser2net server(dir.Path(), std::filesystem::canonical(line.A()).string(), false);
    ASSERT_FALSE(server.Url().empty());
    UnitProcess unit({"--row", "30", "--device", server.Url()});
    ASSERT_EQ(unit.Path(), server.Url());
    const ProcessResult r = CliOnPort({"identify"}, line.B().string());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "570 \tГотов\n");
    unit.Stop();
    EXPECT_EQ(unit.Exit(), 0);

    const UnitProcess telnet({"--row", "30", "--device", "rfc2217://127.0.0.1:1"});
    EXPECT_EQ(telnet.Path(), "");
}

TEST(NetworkLines, ARefusedServerIsNamedWithItsReason) {
    std::string hostPort;
    {
        const Listening gone;
        hostPort = gone.HostPort();
    }
    for (const std::string scheme : {"socket://", "rfc2217://"}) {
        const auto start = std::chrono::steady_clock::now();
        const ProcessResult r = CliOnPort({"identify"}, scheme + hostPort, {"--timeout", "500"});
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out, "?\tОшибка связи\n");
        EXPECT_NE(r.err.find("Ошибка связи " + hostPort + ": в соединении отказано\n"),
                  std::string::npos)
            << r.err;
    }
    const ProcessResult bad = CliOnPort({"identify"}, "socket://127.0.0.1", {"--timeout", "200"});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_NE(bad.err.find("не socket://УЗЕЛ:ПОРТ"), std::string::npos) << bad.err;
}

// An RFC 2217 port where nothing answers the line's settings (the connection is taken by the
// system, and no server reads it): the command fails with the time-out's reason.
TEST(NetworkLines, AServerThatNeverAnswersTheSettings) {
    const Listening silent;
    const ProcessResult r =
        CliOnPort({"identify"}, "rfc2217://" + silent.HostPort(), {"--timeout", "300"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Ошибка связи " + silent.HostPort() + ": время ожидания истекло\n"),
              std::string::npos)
        << r.err;
}

// A server that takes the connection and closes it after the first bytes: the command fails
// with the reason, and does not hang.
TEST(NetworkLines, AServerThatHangsUpMidTransfer) {
    const Listening server;
    std::thread closer([&] {
        for (int i = 0; i < 4; ++i) {
            const int client = accept(server.fd, nullptr, nullptr);
            if (client < 0) return;
            char byte = 0;
            (void)read(client, &byte, 1);
            close(client);
        }
    });
    const ProcessResult r = CliOnPort({"identify"}, "socket://" + server.HostPort());
    shutdown(server.fd, SHUT_RDWR);
    closer.join();
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Ошибка связи " + server.HostPort() + ": сервер закрыл соединение\n"),
              std::string::npos)
        << r.err;
}

}  // namespace
