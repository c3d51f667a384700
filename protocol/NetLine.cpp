#include "protocol/NetLine.h"

#include <fcntl.h>
#include <libtelnet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "protocol/SerialLine.h"

namespace sork {

namespace {

constexpr std::string_view kRawScheme = "socket://";
constexpr std::string_view kTelnetScheme = "rfc2217://";

// The Telnet option of RFC 2217 and its client commands; a server answers each with the command
// plus 100.
constexpr unsigned char kComPortOption = 44;
constexpr std::uint8_t kSetBaudRate = 1;
constexpr std::uint8_t kSetDataSize = 2;
constexpr std::uint8_t kSetParity = 3;
constexpr std::uint8_t kSetStopSize = 4;
constexpr std::uint8_t kSetControl = 5;
constexpr std::uint8_t kPurgeData = 12;
constexpr std::uint8_t kServerAnswer = 100;
// SET-CONTROL values.
constexpr std::uint8_t kNoFlowControl = 1;
constexpr std::uint8_t kDtrOn = 8;
constexpr std::uint8_t kRtsOff = 12;
// PURGE-DATA: the server's receive buffer (what the device sent and the client has not had).
constexpr std::uint8_t kPurgeReceived = 1;

// Binary in both directions, so that no byte of the data is taken for a line end; SGA, as every
// serial server expects; COM-PORT-OPTION is ours alone.
const telnet_telopt_t kTelopts[] = {
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {kComPortOption, TELNET_WILL, TELNET_DONT},
    {-1, 0, 0},
};

// The server's answers and notices kept until they are looked at.
constexpr std::size_t kAnswersKept = 64;

using Clock = std::chrono::steady_clock;

int MsLeft(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Connects fd to the address within the deadline; 0 or the error.
int ConnectWithin(int fd, const addrinfo& a, Clock::time_point deadline) {
    if (::connect(fd, a.ai_addr, a.ai_addrlen) == 0) return 0;
    if (errno != EINPROGRESS) return errno;
    for (;;) {
        pollfd p{fd, POLLOUT, 0};
        const int r = poll(&p, 1, MsLeft(deadline));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return errno;
        if (r == 0) return ETIMEDOUT;
        int error = 0;
        socklen_t size = sizeof error;
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) return errno;
        return error;
    }
}

}  // namespace

bool IsNetName(const std::string& name) {
    return name.starts_with(kRawScheme) || name.starts_with(kTelnetScheme);
}

std::optional<NetAddress> ParseNetAddress(const std::string& name) {
    NetAddress address;
    std::string_view rest(name);
    if (rest.starts_with(kRawScheme)) {
        rest.remove_prefix(kRawScheme.size());
    } else if (rest.starts_with(kTelnetScheme)) {
        rest.remove_prefix(kTelnetScheme.size());
        address.telnet = true;
    } else {
        return std::nullopt;
    }
    const std::size_t colon = rest.rfind(':');
    if (colon == std::string_view::npos) return std::nullopt;
    std::string_view host = rest.substr(0, colon);
    const std::string_view port = rest.substr(colon + 1);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    // A host is a name or an address, never blanks, control characters, a path or a user.
    if (host.empty() || host.find_first_of("/@[] \t") != std::string_view::npos)
        return std::nullopt;
    for (const char c : host) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return std::nullopt;
    }
    if (port.empty() || port.size() > 5 ||
        port.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    const long number = std::stol(std::string(port));
    if (number < 1 || number > 65535) return std::nullopt;
    address.host = std::string(host);
    address.port = std::to_string(number);
    return address;
}

std::string LineName(const std::string& name) {
    if (!IsNetName(name)) return name;
    const std::size_t start = name.find("://") + 3;
    return name.substr(start);
}

bool NetLine::Open(const NetAddress& address, std::chrono::milliseconds wait, int& error) {
    Close();
    const Clock::time_point deadline = Clock::now() + wait;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const int looked = getaddrinfo(address.host.c_str(), address.port.c_str(), &hints, &found);
    if (looked != 0) {
        error = looked == EAI_SYSTEM ? errno : EHOSTUNREACH;
        return false;
    }
    error = EHOSTUNREACH;
    for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
        const int fd =
            ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            error = errno;
            continue;
        }
        error = ConnectWithin(fd, *a, deadline);
        if (error == 0) {
            fd_ = fd;
            break;
        }
        ::close(fd);
        if (error == ETIMEDOUT) break;
    }
    freeaddrinfo(found);
    if (fd_ < 0) return false;

    // Every byte goes out as it is written: the unit waits for it.
    const int on = 1;
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    ended_ = false;
    closeError_ = 0;
    sendFailed_ = false;
    purgeAnswered_ = true;
    comPortRefused_ = false;
    comPortTaken_ = false;
    binaryToServer_ = false;
    binaryFromServer_ = false;
    input_.clear();
    answers_.clear();
    if (address.telnet) {
        telnet_ = telnet_init(kTelopts, &NetLine::OnEvent, 0, this);
        if (telnet_ == nullptr) {
            Close();
            error = ENOMEM;
            return false;
        }
        sendDeadline_ = deadline;
        telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_BINARY);
        telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_BINARY);
        telnet_negotiate(telnet_, TELNET_WILL, TELNET_TELOPT_SGA);
        telnet_negotiate(telnet_, TELNET_DO, TELNET_TELOPT_SGA);
        telnet_negotiate(telnet_, TELNET_WILL, kComPortOption);
        if (sendFailed_) {
            error = closeError_ != 0 ? closeError_ : ETIMEDOUT;
            Close();
            return false;
        }
    }
    return true;
}

void NetLine::Close() {
    if (telnet_ != nullptr) {
        telnet_free(telnet_);
        telnet_ = nullptr;
    }
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    input_.clear();
    answers_.clear();
}

void NetLine::Ended(int error) {
    if (!ended_) closeError_ = error;
    ended_ = true;
}

void NetLine::OnEvent(telnet_t*, telnet_event_t* event, void* self) {
    auto& line = *static_cast<NetLine*>(self);
    switch (event->type) {
        case TELNET_EV_DATA: {
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(event->data.buffer);
            line.input_.insert(line.input_.end(), bytes, bytes + event->data.size);
            break;
        }
        case TELNET_EV_SEND:
            if (!line.WriteAll(reinterpret_cast<const std::uint8_t*>(event->data.buffer),
                               event->data.size))
                line.sendFailed_ = true;
            break;
        case TELNET_EV_SUBNEGOTIATION:
            if (event->sub.telopt == kComPortOption && event->sub.size > 0) {
                const auto* bytes = reinterpret_cast<const std::uint8_t*>(event->sub.buffer);
                // Notices no one waits for never pile up.
                if (line.answers_.size() >= kAnswersKept)
                    line.answers_.erase(line.answers_.begin());
                line.answers_.push_back(
                    {bytes[0], std::vector<std::uint8_t>(bytes + 1, bytes + event->sub.size)});
            }
            break;
        // Only an option the server takes shows here: libtelnet reports no refusal of an option
        // it asked for itself.
        case TELNET_EV_DO:
            if (event->neg.telopt == kComPortOption) line.comPortTaken_ = true;
            if (event->neg.telopt == TELNET_TELOPT_BINARY) line.binaryToServer_ = true;
            break;
        case TELNET_EV_WILL:
            if (event->neg.telopt == TELNET_TELOPT_BINARY) line.binaryFromServer_ = true;
            break;
        case TELNET_EV_DONT:
        case TELNET_EV_WONT:
            if (event->neg.telopt == kComPortOption) line.comPortRefused_ = true;
            if (event->neg.telopt == TELNET_TELOPT_BINARY) {
                line.binaryToServer_ = false;
                line.binaryFromServer_ = false;
            }
            break;
        case TELNET_EV_ERROR: line.Ended(EPROTO); break;
        default: break;
    }
}

bool NetLine::WriteAll(const std::uint8_t* bytes, std::size_t n) {
    return WriteAll(bytes, n, sendDeadline_);
}

bool NetLine::WriteAll(const std::uint8_t* bytes, std::size_t n, Clock::time_point deadline) {
    if (fd_ < 0 || ended_) return false;
    std::size_t done = 0;
    while (done < n) {
        const ssize_t put = ::send(fd_, bytes + done, n - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (put > 0) {
            done += static_cast<std::size_t>(put);
            continue;
        }
        if (put < 0 && errno == EINTR) continue;
        if (put < 0 && errno != EAGAIN) {
            Ended(errno);
            return false;
        }
        const int left = MsLeft(deadline);
        if (left == 0) {
            // Part of a Telnet sequence gone out would leave the stream broken: the
            // connection is given up.
            if (done > 0) Ended(ETIMEDOUT);
            return false;
        }
        pollfd p{fd_, POLLOUT, 0};
        if (poll(&p, 1, left) < 0 && errno != EINTR) {
            Ended(errno);
            return false;
        }
    }
    return true;
}

bool NetLine::Take(int waitMs) {
    if (fd_ < 0 || ended_) return false;
    pollfd p{fd_, POLLIN, 0};
    const int r = poll(&p, 1, waitMs);
    if (r < 0 && errno != EINTR) {
        Ended(errno);
        return false;
    }
    if (r <= 0) return true;
    // Whatever the socket holds now, so that a burst is taken in one go.
    for (;;) {
        std::uint8_t buffer[4096];
        const ssize_t got = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && errno == EAGAIN) return true;
        if (got < 0) {
            Ended(errno);
            return false;
        }
        if (got == 0) {
            Ended(0);
            return false;
        }
        if (telnet_ != nullptr) {
            sendDeadline_ = Clock::now() + std::chrono::milliseconds(waitMs > 100 ? waitMs : 100);
            telnet_recv(telnet_, reinterpret_cast<const char*>(buffer),
                        static_cast<std::size_t>(got));
        } else {
            input_.insert(input_.end(), buffer, buffer + got);
        }
        if (static_cast<std::size_t>(got) < sizeof buffer) return !ended_;
    }
}

LineInput NetLine::Receive(std::uint8_t& byte, std::chrono::milliseconds wait) {
    byte = 0;
    const Clock::time_point deadline = Clock::now() + wait;
    for (;;) {
        if (!input_.empty()) {
            byte = input_.front();
            input_.pop_front();
            return LineInput::Byte;
        }
        if (fd_ < 0 || ended_) return LineInput::HungUp;
        const int left = MsLeft(deadline);
        Take(left);
        if (input_.empty() && !ended_ && MsLeft(deadline) == 0) return LineInput::TimedOut;
    }
}

bool NetLine::Send(std::uint8_t byte, std::chrono::milliseconds wait) {
    if (fd_ < 0 || ended_) return false;
    const Clock::time_point deadline = Clock::now() + wait;
    if (telnet_ == nullptr) return WriteAll(&byte, 1, deadline);
    sendFailed_ = false;
    sendDeadline_ = deadline;
    // libtelnet doubles a 0xFF.
    telnet_send(telnet_, reinterpret_cast<const char*>(&byte), 1);
    return !sendFailed_;
}

bool NetLine::ByteReady() {
    if (input_.empty()) Take(0);
    return !input_.empty();
}

void NetLine::Subnegotiate(std::uint8_t command, const std::vector<std::uint8_t>& value) {
    std::vector<std::uint8_t> body;
    body.reserve(value.size() + 1);
    body.push_back(command);
    body.insert(body.end(), value.begin(), value.end());
    // libtelnet doubles a 0xFF of the value as well.
    telnet_subnegotiation(telnet_, kComPortOption, reinterpret_cast<const char*>(body.data()),
                          body.size());
}

std::optional<std::vector<std::uint8_t>> NetLine::AwaitAnswer(std::uint8_t command,
                                                              Clock::time_point deadline) {
    for (;;) {
        const auto it = std::find_if(answers_.begin(), answers_.end(),
                                     [&](const Answer& a) { return a.command == command; });
        if (it != answers_.end()) {
            std::vector<std::uint8_t> value = std::move(it->value);
            answers_.erase(it);
            return value;
        }
        if (ended_ || comPortRefused_ || MsLeft(deadline) == 0) return std::nullopt;
        Take(MsLeft(deadline));
    }
}

bool NetLine::Apply(const LineSettings& settings, std::chrono::milliseconds wait, int& error) {
    error = 0;
    if (fd_ < 0) {
        error = EBADF;
        return false;
    }
    if (telnet_ == nullptr) return true;
    const Clock::time_point deadline = Clock::now() + wait;
    sendDeadline_ = deadline;
    sendFailed_ = false;
    answers_.clear();
    const std::uint32_t rate = settings.rate;
    // RFC 2217's parity codes are the loader's plus one (1 none ... 5 space).
    const std::vector<std::pair<std::uint8_t, std::vector<std::uint8_t>>> asked = {
        {kSetBaudRate,
         {static_cast<std::uint8_t>(rate >> 24), static_cast<std::uint8_t>(rate >> 16),
          static_cast<std::uint8_t>(rate >> 8), static_cast<std::uint8_t>(rate)}},
        {kSetDataSize, {settings.dataBits}},
        {kSetParity, {static_cast<std::uint8_t>(static_cast<std::uint8_t>(settings.parity) + 1)}},
        {kSetStopSize, {static_cast<std::uint8_t>(settings.twoStopBits ? 2 : 1)}},
        {kSetControl, {kNoFlowControl}},
    };
    // DTR and RTS go before the flow control: a server answers in the order it was asked, so
    // once the flow answer is in, every DTR or RTS answer the server gives has come before it.
    for (std::size_t i = 0; i + 1 < asked.size(); ++i)
        Subnegotiate(asked[i].first, asked[i].second);
    Subnegotiate(kSetControl, {kDtrOn});
    Subnegotiate(kSetControl, {kRtsOff});
    Subnegotiate(asked.back().first, asked.back().second);
    if (sendFailed_) {
        error = closeError_ != 0 ? closeError_ : ETIMEDOUT;
        return false;
    }
    // The control answers share one command: the flow answer is the one of values 0 to 3; DTR's
    // are 7 to 9 and RTS's 10 to 12.
    bool dtrWrong = false;
    bool rtsWrong = false;
    for (const auto& [command, value] : asked) {
        for (;;) {
            const auto answer =
                AwaitAnswer(static_cast<std::uint8_t>(command + kServerAnswer), deadline);
            if (!answer) {
                // A server that speaks Telnet (it took BINARY) but never took COM-PORT-OPTION
                // refuses it: libtelnet does not report that refusal itself.
                const bool refused =
                    comPortRefused_ || (!comPortTaken_ && (binaryToServer_ || binaryFromServer_));
                error = ended_ ? (closeError_ != 0 ? closeError_ : ECONNRESET)
                               : (refused ? EPROTO : ETIMEDOUT);
                return false;
            }
            if (command == kSetControl && answer->size() == 1 && (*answer)[0] > 3) {
                const std::uint8_t v = (*answer)[0];
                if (v >= 7 && v <= 9) dtrWrong = v != kDtrOn;
                if (v >= 10 && v <= 12) rtsWrong = v != kRtsOff;
                continue;
            }
            if (*answer != value) {
                error = EPROTO;
                return false;
            }
            break;
        }
    }
    for (const Answer& a : answers_) {
        if (a.command != kSetControl + kServerAnswer || a.value.size() != 1) continue;
        const std::uint8_t v = a.value[0];
        if (v >= 7 && v <= 9) dtrWrong = v != kDtrOn;
        if (v >= 10 && v <= 12) rtsWrong = v != kRtsOff;
    }
    answers_.clear();
    if (dtrWrong || rtsWrong) {
        error = EPROTO;
        return false;
    }
    // A server answers the negotiations before the requests sent after them. One that has not
    // taken BINARY both ways may pass the data as Telnet text (a carriage return followed by a
    // zero byte, RFC 854), and the bytes of an answer would not be the unit's.
    if (!binaryToServer_ || !binaryFromServer_) {
        error = EPROTO;
        return false;
    }
    return true;
}

void NetLine::DiscardInput(std::chrono::milliseconds wait) {
    if (fd_ < 0) return;
    while (Take(0) && !input_.empty()) input_.clear();
    input_.clear();
    if (telnet_ == nullptr || !purgeAnswered_ || ended_) return;
    sendDeadline_ = Clock::now() + wait;
    std::erase_if(answers_,
                  [](const Answer& a) { return a.command == kPurgeData + kServerAnswer; });
    Subnegotiate(kPurgeData, {kPurgeReceived});
    // A server that does not answer a purge is not waited for again.
    if (!AwaitAnswer(kPurgeData + kServerAnswer, Clock::now() + wait)) purgeAnswered_ = false;
    input_.clear();
    // Answers no one waits for (the server's notices) are not kept.
    answers_.clear();
}

}  // namespace sork
