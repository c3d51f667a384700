// kordo --serve as an integrator runs it: the server without a screen on a pseudo-terminal, a
// model file, and a master on the other end that sends every command byte there is.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "protocol/Commands.h"
#include "protocol/Encodings.h"
#include "tests/support/Process.h"
#include "tests/support/Pty.h"
#include "tests/support/TempDir.h"

namespace kordo {
namespace {

std::string kordoPath() {
    return kit::test::BinaryPath("dispatcher/shell/kordo").string();
}

// Every row of channel 1, none of them the initial value.
constexpr const char* kModel =
    "# channel 1, every row\n"
    "1 Уровень 1234.5\n"
    "1 Объем   98765.4\n"
    "1 Вода    40\n"
    "\n"
    "1 Темп.средн 12.5   # the mean\n"
    "1 Темп.1 10.5\n"
    "1 Темп.2 -20\n"
    "1 Темп.3 35.5\n"
    "1 Темп.головы 22.5\n"
    "1\tПлотность\t801,3\n"
    "1 Масса 54321\n"
    "1 Код1 4660\n"
    "1 Код2 65535\n";

// kordo --serve on COM1, the slave end of pty, with its output into pipes.
class Served {
public:
    Served(const kit::test::TempDir& dir, const std::string& device,
           const std::vector<std::string>& args) {
        int toIn[2];
        int fromOut[2];
        int fromErr[2];
        if (pipe(toIn) != 0 || pipe(fromOut) != 0 || pipe(fromErr) != 0) return;
        pid_ = kit::test::SpawnProgram(kordoPath(), args, toIn[0], fromOut[1], fromErr[1],
                                       {{"SORK_COM1", device}}, {toIn[1], fromOut[0], fromErr[0]});
        close(toIn[0]);
        close(fromOut[1]);
        close(fromErr[1]);
        input_ = toIn[1];
        out_ = fromOut[0];
        err_ = fromErr[0];
        static_cast<void>(dir);
        // Requests are answered from the line on which it says so.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (err.find("сервер ждёт запросов\n") == std::string::npos &&
               std::chrono::steady_clock::now() < until) {
            pollfd p{err_, POLLIN, 0};
            if (poll(&p, 1, 100) == 1) drain();
        }
        ready_ = err.find("сервер ждёт запросов\n") != std::string::npos;
        err.clear();
    }
    bool Ready() const { return ready_; }
    ~Served() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        for (int fd : {input_, out_, err_})
            if (fd >= 0) close(fd);
    }
    // Ends the input (or sends signal) and gives the exit code, with all that was written.
    int End(int signal = 0) {
        if (signal != 0) {
            kill(pid_, signal);
        } else {
            close(input_);
            input_ = -1;
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        int status = 0;
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            drain();
            if (std::chrono::steady_clock::now() > until) return -1;
            usleep(5000);
        }
        pid_ = -1;
        drain();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string out, err;

private:
    void drain() {
        char buf[4096];
        for (auto [fd, text] : {std::pair{out_, &out}, std::pair{err_, &err}}) {
            pollfd p{fd, POLLIN, 0};
            while (poll(&p, 1, 0) == 1 && (p.revents & POLLIN) != 0) {
                const ssize_t n = read(fd, buf, sizeof buf);
                if (n <= 0) break;
                text->append(buf, static_cast<std::size_t>(n));
            }
        }
    }
    int pid_ = -1;
    int input_ = -1;
    int out_ = -1;
    int err_ = -1;
    bool ready_ = false;
};

// One exchange from the master's side: the command byte, the status, and for a block from the
// slave its bytes and the checksum, checked.
struct Answer {
    std::vector<std::uint8_t> bytes;  // status first, then the data without the checksum
    bool checksumGood = true;
};

Answer exchange(const kit::test::PtyPair& pty, std::uint8_t command) {
    pty.Write({command});
    Answer a;
    a.bytes = pty.Read(1, std::chrono::seconds(2));
    const sork::CMD_ENTRY& d = *sork::KordoCommands().Decode(command).descriptor;
    if (a.bytes.size() == 1 && a.bytes[0] == 0 && d.direction == 1 && d.length > 0) {
        const std::vector<std::uint8_t> data = pty.Read(d.length + (d.length >= 2 ? 1 : 0));
        std::uint8_t x = 0;
        for (std::size_t i = 0; i < d.length && i < data.size(); ++i) {
            a.bytes.push_back(data[i]);
            x ^= data[i];
        }
        a.checksumGood = d.length < 2 || (data.size() == d.length + 1u && data.back() == x);
    }
    return a;
}

std::string hex(const std::vector<std::uint8_t>& bytes) {
    std::string s;
    for (const std::uint8_t b : bytes) {
        char buf[4];
        std::snprintf(buf, sizeof buf, " %02X", b);
        s += buf;
    }
    return s;
}

// Every command byte of kordo's table, on every address: each class-2 request gets the model's
// value exactly as the model file gave it, decoded as a master decodes it; every other command
// gets status 12 alone; and each exchange is written out as sork.rep records it.
TEST(KordoServe, EveryCommandGetsTheModelFilesValues) {
    kit::test::TempDir dir;
    kit::test::WriteFile(dir / "model.txt", kModel);
    kit::test::PtyPair pty;
    Served kordo(dir, pty.SlavePath(), {"--serve", "/c1", "--model", (dir / "model.txt").string()});
    ASSERT_TRUE(kordo.Ready());
    std::string expectedOut;
    int checked = 0;
    for (int byte = 0; byte < 256; ++byte) {
        const auto command = static_cast<std::uint8_t>(byte);
        const sork::DecodedCommand c = sork::KordoCommands().Decode(command);
        const Answer a = exchange(pty, command);
        SCOPED_TRACE(hex({command}) + " ->" + hex(a.bytes));
        ASSERT_FALSE(a.bytes.empty()) << "no answer";
        EXPECT_TRUE(a.checksumGood);
        expectedOut += ">" + hex({command}) + "\n ";
        expectedOut += hex(a.bytes);
        if (a.bytes.size() > 1 && c.descriptor->length >= 2) {
            std::uint8_t x = 0;
            for (std::size_t i = 1; i < a.bytes.size(); ++i) x ^= a.bytes[i];
            expectedOut += hex({x});
        }
        expectedOut += "\n";
        const std::uint8_t status = a.bytes[0];
        const std::uint8_t* data = a.bytes.data() + 1;
        if (c.descriptor->cls != sork::kClassData) {
            EXPECT_EQ(a.bytes, std::vector<std::uint8_t>{12});
            continue;
        }
        const bool channelRequest = c.code >= 0x20;
        if (channelRequest && c.address != 0) {
            // Channel 2 starts with its errors set, the others are not connected.
            EXPECT_EQ(status, c.address == 1 ? 4 : 255);
            continue;
        }
        ASSERT_EQ(status, 0);
        ++checked;
        switch (c.code) {
            case 0x07: EXPECT_EQ(hex(a.bytes), " 00 05 01 06"); break;
            case 0x0C: EXPECT_EQ(a.bytes.size(), 1u); break;
            case 0x10: EXPECT_EQ(data[0], 0x5A); break;
            case 0x11:
                EXPECT_EQ(hex(a.bytes), " 00 F7 B7 13 13 13 13 13 13 13 13 13 13 13 13 13 13");
                break;
            case 0x14: EXPECT_EQ(data[0], 0xE0); break;
            case 0x15: EXPECT_EQ(hex(a.bytes), " 00 00 00 00 00 00"); break;
            case 0x16: EXPECT_EQ(hex(a.bytes), " 00 00 00"); break;
            case 0x20: EXPECT_DOUBLE_EQ(sork::DecodeTenths(data), 1234.5); break;
            case 0x30:
                EXPECT_DOUBLE_EQ(sork::DecodeHalfDegree(data[0]), 10.5);
                EXPECT_DOUBLE_EQ(sork::DecodeHalfDegree(data[1]), -20);
                EXPECT_DOUBLE_EQ(sork::DecodeHalfDegree(data[2]), 35.5);
                EXPECT_DOUBLE_EQ(sork::DecodeHalfDegree(data[3]), 12.5);
                break;
            case 0x40: EXPECT_EQ(data[0], 40); break;
            case 0x50: EXPECT_DOUBLE_EQ(sork::DecodeTenths(data), 801.3); break;
            case 0x60: EXPECT_DOUBLE_EQ(sork::DecodeHalfDegree(data[0]), 22.5); break;
            case 0x70:
                EXPECT_EQ(sork::DecodeWord(data), 4660);
                EXPECT_EQ(sork::DecodeWord(data + 2), 65535);
                break;
            case 0x80: EXPECT_DOUBLE_EQ(sork::DecodeTenths(data), 98765.4); break;
            case 0xB0: EXPECT_DOUBLE_EQ(sork::DecodeTenths(data), 54321.0); break;
            default: ADD_FAILURE() << "a data request this test does not know"; break;
        }
    }
    EXPECT_EQ(checked, 15);  // 7 requests of the whole system and 8 of channel 1
    EXPECT_EQ(kordo.End(), 0) << kordo.err;
    EXPECT_EQ(kordo.out, expectedOut);
    EXPECT_NE(kordo.err.find("Обменов: 256, принято байт: 256"), std::string::npos) << kordo.err;
}

TEST(KordoServe, WithoutAModelTheInitialOneAnswersAndASignalEndsTheRun) {
    kit::test::TempDir dir;
    kit::test::PtyPair pty;
    Served kordo(dir, pty.SlavePath(), {"--serve"});
    ASSERT_TRUE(kordo.Ready());
    EXPECT_EQ(hex(exchange(pty, 0x20).bytes), " 00 3D 02 08");  // 573.8
    EXPECT_EQ(hex(exchange(pty, 0x21).bytes), " 04");
    EXPECT_EQ(kordo.End(SIGTERM), 0);
    EXPECT_EQ(kordo.out, "> 20\n  00 3D 02 08 37\n> 21\n  04\n");
    EXPECT_EQ(kordo.err,
              "Обменов: 2, принято байт: 2, передано байт: 6\n"
              "  0 Данные готовы: 1\n"
              "  4 Данные неготовы(авария): 1\n");
}

// Any port of the line layer: here a raw TCP connection (socket://) to a listener of the test's.
TEST(KordoServe, ServesOnANetworkPort) {
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::string url = "socket://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    kit::test::TempDir dir;
    Served kordo(dir, url, {"--serve"});
    ASSERT_TRUE(kordo.Ready());
    pollfd p{listener, POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 5000), 1);
    const int peer = accept(listener, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    const std::uint8_t request = 0x20;
    ASSERT_EQ(write(peer, &request, 1), 1);
    std::string answer;
    while (answer.size() < 5) {
        pollfd q{peer, POLLIN, 0};
        if (poll(&q, 1, 2000) != 1) break;
        char buf[16];
        const ssize_t n = read(peer, buf, sizeof buf);
        if (n <= 0) break;
        answer.append(buf, static_cast<std::size_t>(n));
    }
    EXPECT_EQ(hex(std::vector<std::uint8_t>(answer.begin(), answer.end())), " 00 3D 02 08 37");
    EXPECT_EQ(kordo.End(), 0);
    EXPECT_EQ(kordo.out, "> 20\n  00 3D 02 08 37\n");
    close(peer);
    close(listener);
}

// A model file line that cannot be taken ends the program before it serves, naming the line.
// A model file as a Windows editor saves it: a byte order mark before the first line, and
// lines ended by a carriage return and a line feed.
TEST(KordoServe, AModelFileFromAWindowsEditorIsTaken) {
    kit::test::TempDir dir;
    kit::test::WriteFile(dir / "model.txt",
                         "\xEF\xBB\xBF"
                         "1 Уровень 1234.5\r\n1 Вода 40\r\n");
    kit::test::PtyPair pty;
    Served kordo(dir, pty.SlavePath(), {"--serve", "--model", (dir / "model.txt").string()});
    ASSERT_TRUE(kordo.Ready()) << kordo.err;
    EXPECT_EQ(hex(exchange(pty, 0x20).bytes), " 00 D2 04 05");
    EXPECT_EQ(hex(exchange(pty, 0x40).bytes), " 00 28");
    EXPECT_EQ(kordo.End(), 0);
}

TEST(KordoServe, AModelLineThatCannotBeTakenIsNamed) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"1 Уровень 5\n1 Давление 5\n", "строка 2: неизвестное название строки: Давление"},
        {"1 Уровень 100000.1\n", "строка 1: Уровень 100000.1 вне пределов от 0 до 100000"},
        {"1 Темп.1 -50.5\n", "строка 1: Темп.1 -50.5 вне пределов от -50 до 40"},
        {"1 Вода 256\n", "строка 1: Вода 256 вне пределов от 0 до 255"},
        {"17 Уровень 5\n", "строка 1: номер канала не от 1 до 16: 17"},
        {"0 Уровень 5\n", "строка 1: номер канала не от 1 до 16: 0"},
        {"1 Уровень 1e3\n", "строка 1: значение не число: 1e3"},
        {"1 Уровень nan\n", "строка 1: значение не число: nan"},
        {"1 Уровень\n", "строка 1: нужны номер канала, название строки и значение"},
        {"1 Уровень 5 мм\n", "строка 1: нужны номер канала, название строки и значение"},
    };
    kit::test::TempDir dir;
    kit::test::PtyPair pty;
    for (const auto& c : cases) {
        kit::test::WriteFile(dir / "model.txt", c.text);
        const kit::test::ProcessResult r =
            kit::test::RunProgram(kordoPath(), {"--serve", "--model", (dir / "model.txt").string()},
                                  {{"SORK_COM1", pty.SlavePath()}});
        EXPECT_EQ(r.exitCode, 1) << c.text;
        EXPECT_EQ(r.err, "kordo: " + (dir / "model.txt").string() + ": " + c.message + "\n")
            << c.text;
        EXPECT_EQ(r.out, "") << c.text;
    }
    const kit::test::ProcessResult missing =
        kit::test::RunProgram(kordoPath(), {"--serve", "--model", (dir / "none.txt").string()},
                              {{"SORK_COM1", pty.SlavePath()}});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err,
              "kordo: " + (dir / "none.txt").string() + ": нет такого файла или каталога\n");
}

}  // namespace
}  // namespace kordo
