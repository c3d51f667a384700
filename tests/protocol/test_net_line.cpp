// A network serial server's line against a server scripted here byte for byte on 127.0.0.1: the
// Telnet stream of RFC 2217 as it is on the wire (0xFF doubled both ways, also where a read ends
// between the two, the server's notices in the middle of the data), the server's answers to the
// settings checked, PURGE-DATA, and a raw TCP server that closes in the middle of an answer.
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "protocol/SerialLine.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using sork::LineFault;
using sork::LineInput;
using sork::SerialLine;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kIac = 255;
constexpr std::uint8_t kSb = 250;
constexpr std::uint8_t kSe = 240;
constexpr std::uint8_t kWill = 251;
constexpr std::uint8_t kDo = 253;
constexpr std::uint8_t kWont = 252;
constexpr std::uint8_t kDont = 254;
constexpr std::uint8_t kNop = 241;
constexpr std::uint8_t kComPort = 44;

// One client at a time on a free port of 127.0.0.1. In Telnet mode it agrees to every option,
// answers each COM-PORT-OPTION request with the value asked (or the one set in wrong), keeps the
// data bytes it got (undoubled) and the whole stream as it came; on PURGE-DATA it first sends
// the bytes of stale, then its answer.
class Server {
public:
    explicit Server(bool telnet) : telnet_(telnet) {
        listen_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        if (bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            listen(listen_, 1) == 0 &&
            getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &size) == 0)
            port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~Server() {
        stop_ = true;
        thread_.join();
        if (client_ >= 0) close(client_);
        close(listen_);
    }

    std::string Url() const {
        return std::string(telnet_ ? "rfc2217://" : "socket://") +
               "127.0.0.1:" + std::to_string(port_);
    }
    // Sends bytes as they stand (the test doubles what needs doubling), once the client is
    // taken.
    void Send(const Bytes& bytes) {
        AwaitClient();
        const std::lock_guard lock(mutex_);
        if (client_ >= 0) (void)::send(client_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }
    void HangUp() {
        AwaitClient();
        const std::lock_guard lock(mutex_);
        if (client_ >= 0) shutdown(client_, SHUT_RDWR);
    }
    // Waits up to 2 s until n data bytes have come.
    Bytes Data(std::size_t n) {
        const auto deadline = Clock::now() + 2s;
        for (;;) {
            {
                const std::lock_guard lock(mutex_);
                if (data_.size() >= n || Clock::now() > deadline) return data_;
            }
            std::this_thread::sleep_for(5ms);
        }
    }
    Bytes Stream() {
        const std::lock_guard lock(mutex_);
        return stream_;
    }

    std::map<std::uint8_t, Bytes> wrong;  // request command -> the value answered instead
    Bytes stale;                          // sent before PURGE-DATA's answer
    std::set<std::uint8_t> refused;       // options it will not have

private:
    void AwaitClient() {
        const auto deadline = Clock::now() + 2s;
        while (Clock::now() < deadline) {
            {
                const std::lock_guard lock(mutex_);
                if (client_ >= 0) return;
            }
            std::this_thread::sleep_for(2ms);
        }
    }

    void Serve() {
        while (!stop_ && client_ < 0) {
            pollfd p{listen_, POLLIN, 0};
            if (poll(&p, 1, 20) > 0) {
                const std::lock_guard lock(mutex_);
                client_ = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
            }
        }
        while (!stop_) {
            pollfd p{client_, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0) continue;
            std::uint8_t buffer[512];
            const ssize_t got = recv(client_, buffer, sizeof buffer, MSG_DONTWAIT);
            if (got <= 0) {
                if (got == 0) return;
                continue;
            }
            for (ssize_t i = 0; i < got; ++i) Feed(buffer[i]);
        }
    }

    void Feed(std::uint8_t b) {
        Bytes reply;
        {
            const std::lock_guard lock(mutex_);
            stream_.push_back(b);
            if (!telnet_) {
                data_.push_back(b);
                return;
            }
            switch (state_) {
                case State::Data:
                    if (b == kIac)
                        state_ = State::Iac;
                    else
                        data_.push_back(b);
                    break;
                case State::Iac:
                    if (b == kIac) {
                        data_.push_back(b);
                        state_ = State::Data;
                    } else if (b == kSb) {
                        sub_.clear();
                        state_ = State::Sub;
                    } else if (b >= kWill && b <= kDont) {
                        verb_ = b;
                        state_ = State::Option;
                    } else {
                        state_ = State::Data;
                    }
                    break;
                case State::Option:
                    // Agrees to every option it is offered or asked for but those of refused.
                    if (verb_ == kWill) reply = {kIac, refused.contains(b) ? kDont : kDo, b};
                    if (verb_ == kDo) reply = {kIac, refused.contains(b) ? kWont : kWill, b};
                    state_ = State::Data;
                    break;
                case State::Sub:
                    if (b == kIac)
                        state_ = State::SubIac;
                    else
                        sub_.push_back(b);
                    break;
                case State::SubIac:
                    if (b == kIac) {
                        sub_.push_back(b);
                        state_ = State::Sub;
                    } else {
                        state_ = State::Data;
                        reply = Answer();
                    }
                    break;
            }
        }
        Send(reply);
    }

    // The answer to the subnegotiation in sub_ (0xFF of a value doubled).
    Bytes Answer() {
        if (sub_.size() < 2 || sub_[0] != kComPort || refused.contains(kComPort)) return {};
        const std::uint8_t command = sub_[1];
        Bytes value(sub_.begin() + 2, sub_.end());
        if (const auto it = wrong.find(command); it != wrong.end()) {
            // SET-CONTROL: only the request whose value is the one to be falsified.
            if (command != 5 || it->second.size() != 2 || value == Bytes{it->second[0]})
                value = command == 5 ? Bytes{it->second.back()} : it->second;
        }
        Bytes reply = command == 12 ? stale : Bytes{};
        reply.insert(reply.end(), {kIac, kSb, kComPort, static_cast<std::uint8_t>(command + 100)});
        for (const std::uint8_t v : value) {
            reply.push_back(v);
            if (v == kIac) reply.push_back(kIac);
        }
        reply.insert(reply.end(), {kIac, kSe});
        return reply;
    }

    enum class State { Data, Iac, Option, Sub, SubIac };

    const bool telnet_;
    int listen_ = -1;
    unsigned port_ = 0;
    int client_ = -1;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    State state_ = State::Data;
    std::uint8_t verb_ = 0;
    Bytes sub_;
    Bytes data_;
    Bytes stream_;
    std::thread thread_;
};

const sork::LineSettings k9600E81{9600, 8, sork::Parity::Even, false};

// Receives until the line has been quiet for 300 ms.
Bytes ReceiveAll(SerialLine& line) {
    Bytes got;
    std::uint8_t b = 0;
    while (line.Receive(b, 300ms) == LineInput::Byte) got.push_back(b);
    return got;
}

SerialLine OpenOn(const Server& server, std::chrono::milliseconds wait = 1000ms) {
    SerialLine line;
    line.SetNetWait(wait);
    EXPECT_TRUE(line.Open(server.Url())) << server.Url();
    return line;
}

TEST(NetLine, Rfc2217UndoublesTheServersBytesAndTakesNoNoticeForData) {
    Server server(true);
    SerialLine line = OpenOn(server);
    ASSERT_TRUE(line.Apply(k9600E81));
    // 01 FF 02, the 0xFF doubled and split between two reads, with NOTIFY-LINESTATE,
    // NOTIFY-MODEMSTATE (one holding a doubled 0xFF) and a NOP in the middle.
    server.Send({0x01, kIac});
    std::uint8_t b = 0;
    ASSERT_EQ(line.Receive(b, 1000ms), LineInput::Byte);
    EXPECT_EQ(b, 0x01);
    // Half of a doubled 0xFF is no byte yet.
    EXPECT_EQ(line.Receive(b, 100ms), LineInput::TimedOut);
    server.Send({kIac,     kIac, kSb,  kComPort, 106,  0x60, kIac, kSe,  0x02, kIac, kSb,
                 kComPort, 107,  kIac, kIac,     kIac, kSe,  kIac, kNop, kIac, kIac, kIac});
    server.Send({kIac, 0x00, kIac, kSb, kComPort, 107, 0x30, kIac});
    server.Send({kSe, 0x03});
    EXPECT_EQ(ReceiveAll(line), (Bytes{0xFF, 0x02, 0xFF, 0xFF, 0x00, 0x03}));
}

TEST(NetLine, Rfc2217DoublesEvery0xFFItSends) {
    Server server(true);
    SerialLine line = OpenOn(server);
    ASSERT_TRUE(line.Apply(k9600E81));
    const Bytes sent = {0x00, 0xFF, 0x7F, 0xFF, 0xFF, 0xFA, 0xF0};
    for (const std::uint8_t b : sent) ASSERT_TRUE(line.Send(b, 300ms));
    EXPECT_EQ(server.Data(sent.size()), sent);
    const Bytes stream = server.Stream();
    const Bytes wire = {0x00, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFA, 0xF0};
    ASSERT_GE(stream.size(), wire.size());
    EXPECT_EQ(Bytes(stream.end() - static_cast<std::ptrdiff_t>(wire.size()), stream.end()), wire);
}

// A server that answers a setting with another value has not set the line as asked: the line
// is refused, never used at settings it did not ask for.
TEST(NetLine, Rfc2217RefusesAServerThatAnswersOtherSettings) {
    const struct {
        const char* what;
        std::uint8_t command;
        Bytes answer;
    } cases[] = {
        {"rate 19200", 1, {0x00, 0x00, 0x4B, 0x00}},
        {"rate 0", 1, {0x00, 0x00, 0x00, 0x00}},
        {"rate with 0xFF", 1, {0x00, 0x00, 0x25, 0xFF}},
        {"7 data bits", 2, {7}},
        {"odd parity", 3, {2}},
        {"no parity", 3, {1}},
        {"two stop bits", 4, {2}},
        {"hardware flow control", 5, {1, 3}},
        {"DTR off", 5, {8, 9}},
        {"RTS on", 5, {12, 11}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Server server(true);
        server.wrong[c.command] = c.answer;
        SerialLine line = OpenOn(server);
        EXPECT_FALSE(line.Apply(k9600E81));
        EXPECT_EQ(line.Fault(), LineFault::Refused);
    }
    // The rate asked with a 0xFF in it comes back the same: taken.
    Server server(true);
    SerialLine line = OpenOn(server);
    EXPECT_TRUE(line.Apply({0x25FF, 8, sork::Parity::None, false}));
}

// A server that will not have COM-PORT-OPTION cannot set the line (it answers no request, so
// this takes the wait), and one that will not have BINARY may turn a carriage return of the data
// into two bytes (at once): either is refused.
TEST(NetLine, Rfc2217RefusesAServerWithoutComPortOrBinary) {
    for (const std::uint8_t option : {kComPort, std::uint8_t{0}}) {
        SCOPED_TRACE(static_cast<int>(option));
        Server server(true);
        server.refused.insert(option);
        SerialLine line = OpenOn(server, 300ms);
        EXPECT_FALSE(line.Apply(k9600E81));
        EXPECT_EQ(line.Fault(), LineFault::Refused);
        EXPECT_EQ(line.ErrorNumber(), EPROTO);
    }
}

// PURGE-DATA: what the server held from before the purge is dropped, what comes after it is the
// answer.
TEST(NetLine, Rfc2217PurgeDropsWhatTheServerHadBeforeIt) {
    Server server(true);
    server.stale = {0x41, kIac, kIac, 0x42};
    SerialLine line = OpenOn(server);
    ASSERT_TRUE(line.Apply(k9600E81));  // which purges
    server.Send({0x43});
    std::uint8_t b = 0;
    ASSERT_EQ(line.Receive(b, 1000ms), LineInput::Byte);
    EXPECT_EQ(b, 0x43);
    server.Send({0x44, 0x45});
    std::this_thread::sleep_for(50ms);
    line.DiscardInput();
    server.Send({0x46});
    EXPECT_EQ(ReceiveAll(line), Bytes{0x46});
    const Bytes stream = server.Stream();
    const Bytes purge = {kIac, kSb, kComPort, 12, 1, kIac, kSe};
    EXPECT_NE(std::search(stream.begin(), stream.end(), purge.begin(), purge.end()), stream.end());
}

// A server that closes in the middle of an answer: the bytes it sent, then HungUp at once, never
// a time-out taken for a quiet line; Send then fails.
TEST(NetLine, AServerThatClosesMidAnswerHangsTheLineUp) {
    for (const bool telnet : {false, true}) {
        SCOPED_TRACE(telnet ? "rfc2217" : "raw");
        Server server(telnet);
        SerialLine line = OpenOn(server);
        ASSERT_TRUE(line.Apply(k9600E81));
        server.Send({0x10, 0x20});
        server.HangUp();
        std::uint8_t b = 0;
        EXPECT_EQ(line.Receive(b, 1000ms), LineInput::Byte);
        EXPECT_EQ(b, 0x10);
        EXPECT_EQ(line.Receive(b, 1000ms), LineInput::Byte);
        EXPECT_EQ(b, 0x20);
        const auto start = Clock::now();
        EXPECT_EQ(line.Receive(b, 1000ms), LineInput::HungUp);
        EXPECT_LT(Clock::now() - start, 900ms);
        EXPECT_TRUE(line.HungUp());
        EXPECT_EQ(line.HangUpError(), 0);
        EXPECT_FALSE(line.Send(0x30, 100ms));
    }
}

}  // namespace
