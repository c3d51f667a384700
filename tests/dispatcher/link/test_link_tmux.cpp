// End to end on real terminals: one kordo serves on one end of a socat pseudo-terminal pair and
// another polls it from the other end, each in its own tmux at 80 x 25; zemtab-cli polls the
// server too.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/Process.h"
#include "tests/support/Ser2net.h"
#include "tests/support/SocatPair.h"
#include "tests/support/TempDir.h"
#include "tests/support/TmuxSession.h"

namespace kordo {
namespace {

using kit::test::TmuxSession;

// The report file's name in the server's folder.
constexpr const char* kReport = "sork.rep";

// kordo on COM1, which is the given device; the menu that opens by itself picks a mode.
std::string kordoOn(const std::string& device) {
    return "env SORK_COM1=" + kit::test::ShellQuoted(device) + " " +
           kit::test::ShellQuoted(kit::test::BinaryPath("dispatcher/shell/kordo").string());
}

std::filesystem::path folderIn(const kit::test::TempDir& dir, const std::string& name) {
    std::filesystem::create_directory(dir / name);
    return dir / name;
}

// The server window, open and waiting for requests.
void startServer(const TmuxSession& server) {
    ASSERT_TRUE(server.WaitForText("Сервер (Сорк)")) << server.Screen();
    server.Keys("Down Enter");
    ASSERT_TRUE(server.WaitForText("ДАННЫЕ КАНАЛА")) << server.Screen();
}

// The line of the screen that holds text, or "" when none does.
std::string lineWith(const std::string& screen, const std::string& text) {
    const std::size_t at = screen.find(text);
    if (at == std::string::npos) return {};
    const std::size_t start = screen.rfind('\n', at);
    const std::size_t end = screen.find('\n', at);
    return screen.substr(start == std::string::npos ? 0 : start + 1,
                         end == std::string::npos
                             ? std::string::npos
                             : end - (start == std::string::npos ? 0 : start + 1));
}

// The counts row's words for the client's line once it has gone.
std::string lineBGone(const kit::test::TempDir& dir) {
    return (dir / "line-b").string() + ": устройство отключено";
}

// Drives the client window with keys, as an operator would: the channel field, the command field
// below it, Ins.
class ClientOperator {
public:
    explicit ClientOperator(const TmuxSession& client) : client_(client) {}

    // Picks the channel (1 to 16) in its popup list.
    void Channel(int number) {
        client_.Keys("Up Enter " + steps(number - 1 - channel_) + " Enter Down");
        channel_ = number - 1;
    }
    // Picks the command by its place in the list and runs it; true when the exchange window's
    // status row and the answer field then show what is expected.
    ::testing::AssertionResult Run(int command, const std::string& status,
                                   const std::string& answer) {
        client_.Keys("Enter " + steps(command - command_) + " Enter IC");
        command_ = command;
        std::string last;
        const bool shown = client_.WaitFor([&](const std::string& s) {
            last = s;
            const std::string statusRow = lineWith(s, "Статус ");
            const std::string answerRow = lineWith(s, "Ответ: ");
            return statusRow.find(status) != std::string::npos &&
                   answerRow.find(answer + " ") != std::string::npos;
        });
        if (shown) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "expected " << status << " / " << answer << "\n"
                                             << last;
    }

private:
    static std::string steps(int n) {
        std::string keys;
        for (int i = 0; i < (n < 0 ? -n : n); ++i) keys += n < 0 ? "Up " : "Down ";
        return keys;
    }

    const TmuxSession& client_;
    int channel_ = 0;
    int command_ = 0;
};

struct Expected {
    std::string status;  // the exchange window's status row, from the command name on
    std::string answer;  // the answer field
};

TEST(LinkInTmux, ClientPollsTheServerOnEveryCommandAndSeesItsChanges) {
    if (!TmuxSession::Available() || !kit::test::HaveSocat())
        GTEST_SKIP() << "needs tmux and socat";
    kit::test::TempDir dir;
    kit::test::SocatPair line(dir.Path());
    ASSERT_TRUE(line.Ready());
    const TmuxSession server(kordoOn(line.A()), folderIn(dir, "server"));
    startServer(server);
    const TmuxSession client(kordoOn(line.B()), folderIn(dir, "client"));
    ASSERT_TRUE(client.WaitForText("Клиент (Сорк)")) << client.Screen();
    client.Keys("Enter");
    ASSERT_TRUE(client.WaitForText("ПУСК (Ins)")) << client.Screen();

    const std::string ready = "  ->  Данные готовы";
    const std::string failed = "  ->  Данные неготовы(авария)";
    const std::string absent = "  ->  Отсутствие данных(конфигурация)";
    // What the initial model answers on channels 1, 2 and 3, in the order of the command list.
    const std::vector<std::vector<Expected>> expected = {
        {
            {"Проверка связи(кан.0)" + ready, "есть связь"},
            {"Состояние(кан.0)" + ready, "БВ готов, уровнемер готов"},
            {"Конфигурация(кан.0)" + ready, "канал включен,готов,уровень,объём,темп.,вода,плотн."},
            {"Запрос-У(кан.0)" + ready, "573.8 мм"},
            {"Запрос-Т(кан.0)" + ready, "Т1 / Т2 / Т3 / Тср (гр.Ц) - -5.5 / -4.5 / -3.5 / 17"},
            {"Запрос-В(кан.0)" + ready, "25 мм"},
            {"Запрос-П(кан.0)" + ready, "765.4 кг/м3"},
            {"Запрос-Тк(кан.0)" + ready, "Тh (гр.Ц) - -2.5"},
            {"Запрос-К(кан.0)" + ready, "11608, 16006"},
            {"Запрос-О(кан.0)" + ready, "3000.2 литр"},
            {"Запрос-М(кан.0)" + ready, "2345.6 кг"},
        },
        {
            {"Проверка связи(кан.0)" + ready, "есть связь"},
            {"Состояние(кан.0)" + ready, "БВ готов, уровнемер готов"},
            {"Конфигурация(кан.0)" + ready,
             "канал включен,неготов,уровень,объём,темп.,вода,плотн."},
            {"Запрос-У(кан.1)" + failed, "?????"},
            {"Запрос-Т(кан.1)" + failed, "?????"},
            {"Запрос-В(кан.1)" + failed, "?????"},
            {"Запрос-П(кан.1)" + failed, "?????"},
            {"Запрос-Тк(кан.1)" + failed, "?????"},
            {"Запрос-К(кан.1)" + failed, "?????"},
            {"Запрос-О(кан.1)" + failed, "?????"},
            {"Запрос-М(кан.1)" + failed, "?????"},
        },
        {
            {"Проверка связи(кан.0)" + ready, "есть связь"},
            {"Состояние(кан.0)" + ready, "БВ готов, уровнемер готов"},
            {"Конфигурация(кан.0)" + ready, "канал выключен"},
            {"Запрос-У(кан.2)" + absent, "?????"},
            {"Запрос-Т(кан.2)" + absent, "?????"},
            {"Запрос-В(кан.2)" + absent, "?????"},
            {"Запрос-П(кан.2)" + absent, "?????"},
            {"Запрос-Тк(кан.2)" + absent, "?????"},
            {"Запрос-К(кан.2)" + absent, "?????"},
            {"Запрос-О(кан.2)" + absent, "?????"},
            {"Запрос-М(кан.2)" + absent, "?????"},
        },
    };
    ClientOperator op(client);
    for (int channel = 1; channel <= 3; ++channel) {
        op.Channel(channel);
        const std::vector<Expected>& answers = expected[static_cast<std::size_t>(channel - 1)];
        for (std::size_t k = 0; k < answers.size(); ++k) {
            EXPECT_TRUE(op.Run(static_cast<int>(k), answers[k].status, answers[k].answer))
                << "channel " << channel << ", command " << k;
        }
    }
    // The server showed the last request it answered.
    EXPECT_TRUE(server.WaitForText("Запрос-М(кан.2)" + absent)) << server.Screen();

    // On the server: "Инициализация" ticked, then the level of channel 1 typed in.
    op.Channel(1);
    server.Keys("Enter");
    ASSERT_TRUE(server.WaitForText("Инициализация│ [X]")) << server.Screen();
    EXPECT_TRUE(op.Run(3, "Запрос-У(кан.0)  ->  Данные неготовы(инициализация сист.)", "?????"));
    server.Keys("Enter Right Right Enter");
    ASSERT_TRUE(server.WaitForText("↓")) << server.Screen();  // the number's edit popup
    server.Keys("6 1 2 . 3 Enter");
    ASSERT_TRUE(server.WaitFor([](const std::string& s) {
        return s.find("Инициализация│ [ ]") != std::string::npos &&
               s.find("│ 612.3 ") != std::string::npos;
    })) << server.Screen();
    EXPECT_TRUE(op.Run(3, "Запрос-У(кан.0)" + ready, "612.3 мм"));
}

// A file size limit (ulimit -f) reached in the middle of a record: the record is cut back off
// and named as missing, and the server goes on serving, its terminal still its own.
// The client's COM1 a network serial server in front of the server's line: ser2net's raw TCP
// and RFC 2217 ports.
TEST(LinkInTmux, ClientPollsThroughANetworkSerialServer) {
    if (!TmuxSession::Available() || !kit::test::HaveSocat() || !kit::test::HaveSer2net())
        GTEST_SKIP() << "needs tmux, socat and ser2net";
    kit::test::TempDir dir;
    kit::test::SocatPair line(dir.Path());
    ASSERT_TRUE(line.Ready());
    const TmuxSession server(kordoOn(line.A()), folderIn(dir, "server"));
    startServer(server);
    for (const bool rfc2217 : {false, true}) {
        SCOPED_TRACE(rfc2217 ? "rfc2217" : "raw");
        kit::test::Ser2net net(folderIn(dir, rfc2217 ? "rfc2217" : "raw"),
                               std::filesystem::canonical(line.B()).string(), rfc2217);
        ASSERT_FALSE(net.Url().empty());
        const TmuxSession client(kordoOn(net.Url()), folderIn(dir, rfc2217 ? "c2" : "c1"));
        ASSERT_TRUE(client.WaitForText("Клиент (Сорк)")) << client.Screen();
        client.Keys("Enter");
        ASSERT_TRUE(client.WaitForText("ПУСК (Ins)")) << client.Screen();
        ClientOperator op(client);
        EXPECT_TRUE(op.Run(0, "Проверка связи(кан.0)  ->  Данные готовы", "есть связь"));
    }
}

// The line between them goes (socat ends: both pseudo-terminals hang up) and comes back at the
// same paths: the client's counts row says its device has gone, and both windows find their
// lines again, the server by itself, the client at its next request.
TEST(LinkInTmux, BothWindowsFindTheirLinesAgainAfterTheyComeBack) {
    if (!TmuxSession::Available() || !kit::test::HaveSocat())
        GTEST_SKIP() << "needs tmux and socat";
    kit::test::TempDir dir;
    auto line = std::make_unique<kit::test::SocatPair>(dir.Path());
    ASSERT_TRUE(line->Ready());
    const TmuxSession server(kordoOn(line->A()), folderIn(dir, "server"));
    startServer(server);
    const TmuxSession client(kordoOn(line->B()), folderIn(dir, "client"));
    ASSERT_TRUE(client.WaitForText("Клиент (Сорк)")) << client.Screen();
    client.Keys("Enter");
    ASSERT_TRUE(client.WaitForText("ПУСК (Ins)")) << client.Screen();
    ClientOperator op(client);
    const std::string ready = "Проверка связи(кан.0)  ->  Данные готовы";
    EXPECT_TRUE(op.Run(0, ready, "есть связь"));

    line.reset();
    client.Keys("IC");
    EXPECT_TRUE(client.WaitForText(lineBGone(dir))) << client.Screen();

    line = std::make_unique<kit::test::SocatPair>(dir.Path());
    ASSERT_TRUE(line->Ready());
    // The server looks for its line about once a second; the client opens its own at Ins.
    bool answered = false;
    for (int i = 0; i < 10 && !answered; ++i) {
        client.Keys("IC");
        answered = client.WaitFor(
            [&](const std::string& s) {
                return lineWith(s, "Статус ").find(ready) != std::string::npos &&
                       lineWith(s, "Прд/прм").find("устройство отключено") == std::string::npos;
            },
            1000);
    }
    EXPECT_TRUE(answered) << client.Screen() << server.Screen();
}

TEST(LinkInTmux, AFileSizeLimitLeavesTheReportWholeAndTheServerRunning) {
    if (!TmuxSession::Available() || !kit::test::HaveSocat())
        GTEST_SKIP() << "needs tmux and socat";
    kit::test::TempDir dir;
    kit::test::SocatPair line(dir.Path());
    ASSERT_TRUE(line.Ready());
    const std::filesystem::path folder = folderIn(dir, "server");
    // Whole records up to three bytes below bash's limit of one 1024-byte block.
    std::string earlier;
    while (earlier.size() + 13 <= 1021) earlier += "> 14\n  00 E0\n";
    earlier += std::string(1021 - earlier.size() - 1, 'x') + "\n";
    kit::test::WriteFile(folder / kReport, earlier);
    const TmuxSession server("bash -c " +
                                 kit::test::ShellQuoted("ulimit -f 1; " + kordoOn(line.A())) +
                                 "; echo $? > exit.code; sleep 30",
                             folder);
    ASSERT_TRUE(server.WaitForText("Сервер (Сорк)")) << server.Screen();
    // Options, Environment, down to "Отчет Сорк", switched on, the dialog ended.
    server.Keys("M-o");
    ASSERT_TRUE(server.WaitForText("Environment")) << server.Screen();
    server.Keys("Enter");
    ASSERT_TRUE(server.WaitForText("Отчет Сорк")) << server.Screen();
    server.Keys("Down Down Down Down Down Enter");
    ASSERT_TRUE(server.WaitForText("Отчет Сорк      есть")) << server.Screen();
    // Ended, the dialog leaves the desktop empty, and the menu opens by itself again.
    server.Keys("Escape");
    ASSERT_TRUE(server.WaitFor([](const std::string& s) {
        return s.find("Environment") == std::string::npos &&
               s.find("Сервер (Сорк)") != std::string::npos;
    })) << server.Screen();
    startServer(server);

    const std::string cli = kit::test::BinaryPath("loader/cli/zemtab-cli").string();
    const std::vector<std::string> level = {"exchange", "--port",   line.B().string(),
                                            "--code",   "0x20",     "--direction",
                                            "1",        "--length", "3"};
    for (int i = 0; i < 2; ++i) {
        const kit::test::ProcessResult r = kit::test::RunProgram(cli, level);
        EXPECT_EQ(r.out, "status 0\nanswer 3D 02 08\n") << r.err;
        EXPECT_TRUE(server.WaitForText("Отчёт не записан: файл слишком велик")) << server.Screen();
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "exit.code")) << server.Screen();
    EXPECT_EQ(kit::test::ReadFile(folder / kReport), earlier);
}

TEST(LinkInTmux, ZemtabCliExchangesWithTheServer) {
    if (!TmuxSession::Available() || !kit::test::HaveSocat())
        GTEST_SKIP() << "needs tmux and socat";
    kit::test::TempDir dir;
    kit::test::SocatPair line(dir.Path());
    ASSERT_TRUE(line.Ready());
    const TmuxSession server(kordoOn(line.A()), folderIn(dir, "server"));
    startServer(server);

    const std::string cli = kit::test::BinaryPath("loader/cli/zemtab-cli").string();
    struct Case {
        std::vector<std::string> args;
        std::string out;
        std::string serverStatus;
        int exitCode = 0;
    };
    const std::vector<Case> cases = {
        {{"--code", "0x20", "--direction", "1", "--length", "3"},
         "status 0\nanswer 3D 02 08\n",
         "Запрос-У(кан.0)  ->  Данные готовы"},
        {{"--code", "0x11", "--direction", "1", "--length", "16"},
         "status 0\nanswer F7 B7 13 13 13 13 13 13 13 13 13 13 13 13 13 13\n",
         "Конфигурация(кан.0)  ->  Данные готовы"},
        {{"--code", "0x14", "--direction", "1", "--length", "1"},
         "status 0\nanswer E0\n",
         "Состояние(кан.0)  ->  Данные готовы"},
        // A block transfer's first step: the server answers 12 and no handshake word.
        {{"--code", "0x01", "--direction", "1", "--length", "4", "--block"},
         "status 12\nanswer\n",
         "unknown(кан.0)  ->  Неопознанная команда",
         1},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"exchange", "--port", line.B().string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const kit::test::ProcessResult r = kit::test::RunProgram(cli, args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err << r.out;
        EXPECT_EQ(r.out, c.out) << c.args[1];
        EXPECT_TRUE(server.WaitForText(c.serverStatus)) << server.Screen();
    }
}

}  // namespace
}  // namespace kordo
