// The exchange window: its rows and totals after client and server exchanges over a
// pseudo-terminal, as the screen shows them, and the report file byte for byte.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "dispatcher/link/ByteLog.h"
#include "dispatcher/link/ClientExchange.h"
#include "dispatcher/link/SlaveExchange.h"
#include "protocol/Status.h"
#include "tests/dispatcher/widgets/ViewFixture.h"
#include "tests/support/Pty.h"
#include "tests/support/ScriptedPeer.h"
#include "tests/support/TempDir.h"

namespace kordo {
namespace {

using Line = std::vector<std::uint8_t>;

// The text a log shows for the bytes.
std::string hex(const Line& bytes) {
    std::string s;
    for (std::uint8_t b : bytes) {
        // A space, two hex digits and the terminating zero, so each byte adds three characters and
        // the text starts with a space.
        char h[4];
        std::snprintf(h, sizeof h, " %02X", b);
        s += h;
    }
    return s;
}

// A server that answers every data request with a fixed status and bytes.
class FixedServer final : public TSlaveExchange {
public:
    using TSlaveExchange::TSlaveExchange;
    // Only commands of the data class are taken. 0x90 is refused here, so Answer is not asked and
    // the server's answer is the single byte 0C, whatever status and reply hold.
    bool Accept(const sork::CMD_ENTRY& d, std::uint8_t&, std::uint8_t&) override {
        return d.cls == sork::kClassData;
    }
    int Answer(const sork::CMD_ENTRY&, std::uint8_t, sork::Bytes& data) override {
        // The size of data is given by the caller and stays as it is: a longer reply is cut, and
        // with a shorter one the remaining bytes keep what they held.
        for (std::size_t i = 0; i < data.size() && i < reply.size(); ++i) data[i] = reply[i];
        return status;
    }
    // Set by the test before each request. A status other than 0 goes out alone: 255 shows as "
    // FF" with no data behind it.
    int status = 0;
    std::vector<std::uint8_t> reply;
};

// Runs each test inside its own temporary folder, because the report file is opened by a relative
// name and would otherwise land in, or append to, a file of the folder the tests were started
// from.
class ExchangeWindow : public test::ViewFixture {
protected:
    void SetUp() override {
        test::ViewFixture::SetUp();
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_.Path());
    }
    void TearDown() override {
        test::ViewFixture::TearDown();
        // Must happen before dir_ is destroyed with the fixture, so that the process does not
        // stand in a folder that is being removed.
        std::filesystem::current_path(previous_);
    }
    // Inserts the window into the desktop, as the shell does, and shows it.
    template <typename W>
    W* shown(W* window) {
        app->deskTop->insert(window);
        window->drawView();
        return window;
    }
    // The window's text rows as the screen shows them: label and value of row 1 to 4.
    static std::string label(const TExchangeWindow* w, int row) {
        // Column 1 is the first cell inside the frame. The label takes ten cells, so the value
        // starts at column 11 and its 68 cells end just before the right border at column 79.
        const tui::TPoint g = w->makeGlobal({1, row});
        return screenText(g.y, g.x, 10);
    }
    static std::string value(const TExchangeWindow* w, int row) {
        const tui::TPoint g = w->makeGlobal({11, row});
        std::string s = screenText(g.y, g.x, 68);
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }
    std::string report() const {
        // The marker tells a file that was never created from one that exists but is empty.
        return std::filesystem::exists(dir_ / kReportFile) ? kit::test::ReadFile(dir_ / kReportFile)
                                                           : std::string("(none)");
    }

    kit::test::TempDir dir_;
    std::filesystem::path previous_;
};

TEST_F(ExchangeWindow, StandsAboveTheStatusLineWithItsLabels) {
    kit::test::PtyPair pty;
    auto* w = shown(new TClientExchange(0, 500, pty.SlavePath()));
    const tui::TPoint origin = w->makeGlobal({0, 0});
    EXPECT_EQ(origin.x, 0);
    EXPECT_EQ(origin.y, 18);  // rows 17 to 23 of the desktop, the six lines above the status line
    EXPECT_EQ(w->size.x, 80);
    EXPECT_EQ(w->size.y, 6);
    EXPECT_NE(screenText(18, 0, 80).find("Диспетчер связи \"Сорк\""), std::string::npos);
    EXPECT_EQ(label(w, 1), "Команда   ");
    EXPECT_EQ(label(w, 2), "Ответ     ");
    EXPECT_EQ(label(w, 3), "Статус    ");
    EXPECT_EQ(label(w, 4), "Прд/прм   ");
    EXPECT_EQ(value(w, 3), " Ожидание команды пользователя");
    EXPECT_EQ(value(w, 1), "");
    // At three characters a byte, 22 bytes take 66 of the row's 68 cells.
    EXPECT_EQ(w->requestLog.Capacity(), 22);
    EXPECT_EQ(w->answerLog.Capacity(), 22);
}

TEST_F(ExchangeWindow, ClientLinkCheckOnASilentLine) {
    kit::test::PtyPair pty;
    auto* w = shown(new TClientExchange(0, 500, pty.SlavePath()));
    EXPECT_EQ(w->DataRequest(0x10, 0), sork::kStatusFailure);
    EXPECT_EQ(value(w, 1), " 10");
    // A status byte that never came is not logged, so the answer row is empty and the received
    // total stays 0, unlike missing data bytes, which are logged as zeros once a status has
    // arrived.
    EXPECT_EQ(value(w, 2), "");
    EXPECT_EQ(value(w, 3), " Проверка связи(кан.0)  ->  Сбой при обмене");
    EXPECT_EQ(value(w, 4), "     1 * 0");
    EXPECT_EQ(pty.Drain(20), Line{0x10});
}

TEST_F(ExchangeWindow, ClientConfigurationShowsAllEighteenBytes) {
    kit::test::PtyPair pty;
    auto* w = shown(new TClientExchange(0, 500, pty.SlavePath()));
    Line answer{0x00};
    std::uint8_t x = 0;
    for (int i = 0; i < 16; ++i) {
        answer.push_back(static_cast<std::uint8_t>(0xB7 + i));
        // The checksum is the XOR of the data bytes alone; the status byte in front is left out.
        // With status, 16 data bytes and checksum the answer is 18 bytes long.
        x ^= answer.back();
    }
    answer.push_back(x);
    kit::test::ScriptedPeer peer(pty, {{1, answer}});
    EXPECT_EQ(w->DataRequest(0x11, 5), sork::kStatusReady);
    EXPECT_EQ(peer.Join(), Line{0x11});  // the channel takes no part in the byte
    EXPECT_EQ(value(w, 2), hex(answer));
    EXPECT_EQ(value(w, 3), " Конфигурация(кан.0)  ->  Данные готовы");
    EXPECT_EQ(value(w, 4), "     1 * 18");
    // Answer() holds the data only, without the status and the checksum that the log shows.
    EXPECT_EQ(w->Answer().size(), 16U);
}

TEST_F(ExchangeWindow, ClientDataBytesThatTimedOutAreLoggedAsZeros) {
    kit::test::PtyPair pty;
    auto* w = shown(new TClientExchange(0, 500, pty.SlavePath()));
    // The peer stops after the status and the first of three data bytes.
    kit::test::ScriptedPeer peer(pty, {{1, {0x00, 0x3D}}});
    EXPECT_EQ(w->DataRequest(0x20, 2), sork::kStatusFailure);
    EXPECT_EQ(peer.Join(), Line{0x22});
    // The status, the byte that came, two missing data bytes and the missing checksum.
    EXPECT_EQ(value(w, 2), " 00 3D 00 00 00");
    EXPECT_EQ(value(w, 3), " Запрос-У(кан.2)  ->  Сбой при обмене");
    // The total counts logged bytes, not received ones: 1 status + 3 data + 1 checksum = 5,
    // although only two came over the line.
    EXPECT_EQ(value(w, 4), "     1 * 5");
}

TEST_F(ExchangeWindow, ClientStatusFromTheSystem) {
    kit::test::PtyPair pty;
    auto* w = shown(new TClientExchange(0, 500, pty.SlavePath()));
    // Any status but 0 ends the answer, so the client waits for no data and no checksum and the
    // total is 1.
    kit::test::ScriptedPeer peer(pty, {{1, {0xFE}}});
    EXPECT_EQ(w->DataRequest(0x14, 0), sork::kStatusInitialising);
    peer.Join();
    EXPECT_EQ(value(w, 3), " Состояние(кан.0)  ->  Данные неготовы(инициализация сист.)");
    EXPECT_EQ(value(w, 4), "     1 * 1");
}

TEST_F(ExchangeWindow, ClientSendsNothingForACommandThatIsNoDataRequest) {
    kit::test::PtyPair pty;
    auto* w = shown(new TClientExchange(0, 500, pty.SlavePath()));
    // The command is turned down before the port is touched and before the rows are updated, so
    // the waiting text stays.
    EXPECT_EQ(w->DataRequest(0x90, 0), sork::kStatusUnknownCommand);
    EXPECT_EQ(pty.Drain(20), Line{});
    EXPECT_EQ(value(w, 3), " Ожидание команды пользователя");
}

TEST_F(ExchangeWindow, ServerRows) {
    struct Case {
        Line request;
        int status;
        Line reply;
        std::string answer, statusRow, counts;
    };
    // A single data byte travels without a checksum, so 0x14 gives two bytes. Three data bytes get
    // one: 0x70 ^ 0x11 ^ 0x10 = 0x71, five bytes in all.
    const Case cases[] = {
        {{0x23},
         255,
         {},
         " FF",
         " Запрос-У(кан.3)  ->  Отсутствие данных(конфигурация)",
         "     1 * 1"},
        {{0x90}, 0, {}, " 0C", " unknown(кан.0)  ->  Неопознанная команда", "     1 * 1"},
        {{0x14}, 0, {0xE0}, " 00 E0", " Состояние(кан.0)  ->  Данные готовы", "     1 * 2"},
        {{0xB1},
         0,
         {0x70, 0x11, 0x10},
         " 00 70 11 10 71",
         " Запрос-М(кан.1)  ->  Данные готовы",
         "     1 * 5"},
    };
    kit::test::PtyPair pty;
    // One window serves all the cases, so the counts also show that each exchange starts from
    // empty logs.
    auto* w = shown(new FixedServer(0, pty.SlavePath()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statusRow);
        w->status = c.status;
        w->reply = c.reply;
        pty.Write(c.request);
        // The byte needs a moment to cross the pseudo-terminal. The wait is bounded at about a
        // second, so a lost byte fails the test instead of hanging it.
        for (int i = 0; i < 1000 && !w->ByteReady(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        w->HandleRequest();
        pty.Drain(20);
        EXPECT_EQ(value(w, 1), hex(c.request));
        EXPECT_EQ(value(w, 2), c.answer);
        EXPECT_EQ(value(w, 3), c.statusRow);
        EXPECT_EQ(value(w, 4), c.counts);
    }
    EXPECT_EQ(report(), "(none)");  // the report flag starts cleared
}

TEST_F(ExchangeWindow, ReportFileByteForByte) {
    // Text already in the file must survive: exchanges are appended to it.
    kit::test::WriteFile(dir_ / kReportFile, "earlier\n");
    kit::test::PtyPair pty;
    auto* w = shown(new FixedServer(0, pty.SlavePath()));
    w->report = 1;
    w->reply = {0xE0};
    for (const Line& request : {Line{0x14}, Line{0x90}}) {
        pty.Write(request);
        for (int i = 0; i < 1000 && !w->ByteReady(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        w->HandleRequest();
    }
    // Each exchange adds two lines, the request after ">" and the answer after a space. The second
    // space comes from the hex text itself.
    EXPECT_EQ(report(), "earlier\n> 14\n  00 E0\n> 90\n  0C\n");
}

TEST_F(ExchangeWindow, ReportAndRowsKeepTwentyTwoBytesAndCountTheRest) {
    kit::test::PtyPair pty;
    auto* w = shown(new FixedServer(0, pty.SlavePath()));
    w->report = 1;
    // Bytes 0 to 21 fill the log; the last eight are only counted, so the row shows 22 bytes
    // beside a total of 30.
    for (int i = 0; i < 30; ++i) w->answerLog.Append(static_cast<std::uint8_t>(i));
    w->requestLog.Append(0x11);
    // Called directly, with the logs filled by hand, so nothing goes over the line. The command's
    // name in row 3 comes from the logged 0x11.
    w->ShowExchange(0);
    Line kept;
    for (int i = 0; i < 22; ++i) kept.push_back(static_cast<std::uint8_t>(i));
    const std::string bytes = hex(kept);
    EXPECT_EQ(value(w, 2), bytes);
    EXPECT_EQ(value(w, 3), " Конфигурация(кан.0)  ->  Данные готовы");
    EXPECT_EQ(value(w, 4), "     1 * 30");
    EXPECT_EQ(report(), "> 11\n " + bytes + "\n");
    // The logs start again for the next exchange.
    EXPECT_EQ(w->requestLog.Total(), 0U);
    EXPECT_EQ(w->answerLog.Count(), 0);
    EXPECT_EQ(w->answerLog.HexText(), "");
}

TEST_F(ExchangeWindow, AReportFileThatCannotBeOpenedIsSkippedWithAWarning) {
    std::filesystem::create_directory(dir_ / kReportFile);  // a folder in its place
    kit::test::PtyPair pty;
    auto* w = shown(new FixedServer(0, pty.SlavePath()));
    w->report = 1;
    // The second pass shows that a failed report neither stops later exchanges from being shown
    // nor silences the warning.
    for (int i = 0; i < 2; ++i) {
        w->requestLog.Append(0x10);
        w->answerLog.Append(0x00);
        w->answerLog.Append(0x5A);
        w->ShowExchange(0);
        EXPECT_EQ(value(w, 3), " Проверка связи(кан.0)  ->  Данные готовы");
        EXPECT_EQ(value(w, 4), "     1 * 2   Отчёт не записан: не обычный файл");
    }
}

// A named pipe in the report's place: nothing waits for a reader, nothing goes into the pipe.
TEST_F(ExchangeWindow, ANamedPipeIsNoReportFile) {
    // The relative name lands in dir_ because SetUp made that the current folder.
    ASSERT_EQ(mkfifo(kReportFile, 0600), 0);
    kit::test::PtyPair pty;
    auto* w = shown(new FixedServer(0, pty.SlavePath()));
    w->report = 1;
    auto exchange = [&] {
        w->requestLog.Append(0x14);
        w->answerLog.Append(0x00);
        w->answerLog.Append(0xE0);
        w->ShowExchange(0);
        return value(w, 4);
    };
    const std::string warned = "     1 * 2   Отчёт не записан: не обычный файл";
    // An ordinary open for writing would block here until a reader appeared, and the test would
    // hang.
    EXPECT_EQ(exchange(), warned);  // nobody reads it
    // Without O_NONBLOCK this open would itself wait for a writer that never comes.
    const int reader = ::open(kReportFile, O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(exchange(), warned);  // somebody reads it
    char byte = 0;
    // With no writer the read gives 0, and with one that wrote nothing -1; a positive result would
    // mean that report text went into the pipe.
    EXPECT_LE(::read(reader, &byte, 1), 0);
    ::close(reader);
}

// The rows of the exchange window after a client exchange on a port that cannot be opened: the
// port and its device stay named, and nothing counts as sent.
TEST_F(ExchangeWindow, APortThatCannotBeOpenedStaysNamed) {
    // Ports are counted from 0 but shown from 1, so port 1 appears as COM2.
    auto* w = shown(new TClientExchange(1, 500, (dir_ / "gone").string()));
    const std::string named = " COM2 не открыт (" + (dir_ / "gone").string() + ")";
    EXPECT_EQ(value(w, 3), named);
    EXPECT_EQ(w->DataRequest(0x14, 0), sork::kStatusFailure);
    EXPECT_EQ(value(w, 1), "");
    EXPECT_EQ(value(w, 3), named);
    EXPECT_EQ(value(w, 4), "");
    EXPECT_EQ(w->requestLog.Total(), 0U);

    // The device has come meanwhile: the next request opens it and goes out.
    kit::test::PtyPair pty;
    // The link gives the same path a working device. The window has to try the path again on each
    // request for this to succeed, since its first opening failed.
    std::filesystem::create_symlink(pty.SlavePath(), dir_ / "gone");
    kit::test::ScriptedPeer peer(pty, {{1, {0x00, 0xE0}}});
    EXPECT_EQ(w->DataRequest(0x14, 0), sork::kStatusReady);
    EXPECT_EQ(peer.Join(), Line{0x14});
    EXPECT_EQ(value(w, 3), " Состояние(кан.0)  ->  Данные готовы");
}

TEST_F(ExchangeWindow, AMissingPortsPathFitsTheRowAndShowsNoControlCharacters) {
    // The name alone is longer than the row, so the path's beginning gives way to "..." and its
    // end, which tells devices apart, stays visible.
    const std::string longPath = (dir_ / std::string(120, 'x')).string() + "-tty";
    auto* w = shown(new TClientExchange(3, 500, longPath));
    const std::string row = value(w, 3);
    EXPECT_EQ(row.rfind(" COM4 не открыт (...", 0), 0U) << row;
    EXPECT_EQ(row.substr(row.size() - 8), "xxx-tty)") << row;

    // The newline and the escape character each become one "?", so they cannot disturb the screen.
    auto* v = shown(new TClientExchange(0, 500, (dir_ / "a\nb\x1b").string()));
    EXPECT_EQ(value(v, 3), " COM1 не открыт (" + (dir_ / "a?b?").string() + ")");
}

TEST(ByteLog, HexTextAndTotals) {
    TByteLog log(3);
    EXPECT_EQ(log.HexText(), "");
    // The fourth byte exceeds the capacity of 3: it is missing from the text and from Count, but
    // Total includes it.
    for (std::uint8_t b : {0x00, 0x0A, 0xFF, 0x42}) log.Append(b);
    EXPECT_EQ(log.HexText(), " 00 0A FF");
    EXPECT_EQ(log.Count(), 3);
    EXPECT_EQ(log.Total(), 4U);
    log.Reset();
    EXPECT_EQ(log.Count(), 0);
    EXPECT_EQ(log.Total(), 0U);
    // After Reset the log fills from its start again, with nothing left of the earlier bytes.
    log.Append(0xAB);
    EXPECT_EQ(log.HexText(), " AB");
}

}  // namespace
}  // namespace kordo
