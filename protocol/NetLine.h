// A serial line behind a network serial server: raw TCP ("socket://HOST:PORT", the bytes as
// they are) or Telnet with the COM-PORT-OPTION of RFC 2217 ("rfc2217://HOST:PORT", the line's
// settings, DTR/RTS and purges sent to the server, 0xFF doubled on the wire). The Telnet layer is
// Debian's libtelnet; the COM-PORT-OPTION subnegotiations are here. The serial line class holds
// one of these in place of a device and keeps its byte interface; nothing else sees the network.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

struct telnet_t;
union telnet_event_t;

namespace sork {

struct LineSettings;
enum class LineInput;

// A network serial server's address as a port name gives it.
struct NetAddress {
    bool telnet = false;  // rfc2217:// (else socket://)
    std::string host;     // a name or a numeric address, IPv6 without its brackets
    std::string port;     // digits, 1 to 65535
};

// True when the name is meant as a network address (it starts with "socket://" or
// "rfc2217://"), well formed or not.
bool IsNetName(const std::string& name);
// The address of "socket://HOST:PORT" or "rfc2217://HOST:PORT" (HOST may be "[v6]"); nullopt
// for any other text, a missing host or a port outside 1 to 65535.
std::optional<NetAddress> ParseNetAddress(const std::string& name);
// How messages name a line: "HOST:PORT" for a network address, the name itself otherwise.
std::string LineName(const std::string& name);

class NetLine {
public:
    NetLine() = default;
    ~NetLine() { Close(); }
    NetLine(const NetLine&) = delete;
    NetLine& operator=(const NetLine&) = delete;

    // Connects within wait (a name is looked up first). False with errno's value in error:
    // ETIMEDOUT for a host that does not answer in time, the system's error otherwise.
    bool Open(const NetAddress& address, std::chrono::milliseconds wait, int& error);
    // RFC 2217: rate, data bits, parity and stop bits sent to the server, then DTR on, RTS off
    // and no flow control (in this order: Debian's ser2net drops the connection when a line
    // without modem control is asked for DTR before its settings). Each of the line's settings
    // must be answered with the value asked within wait; a DTR or RTS answer that came before
    // the flow control's must say what was asked (a server that gives none has a device without
    // those lines; one that answers in order has given its DTR and RTS answers by then). The
    // server must have taken BINARY both ways by then, or its data may be Telnet text. Raw TCP
    // has no settings: true. False with error set: EPROTO for a wrong answer, BINARY not taken,
    // or COM-PORT-OPTION refused (a Telnet server that answers no request); ETIMEDOUT for no
    // answer; or the connection's own error.
    bool Apply(const LineSettings& settings, std::chrono::milliseconds wait, int& error);
    void Close();

    bool IsOpen() const { return fd_ >= 0; }
    int Descriptor() const { return fd_; }
    // Why the connection ended (0 for an orderly close by the server); only after Receive or
    // Send said so.
    int CloseReason() const { return closeError_; }
    // True once the connection has ended.
    bool Ended() const { return ended_; }

    // A byte, TimedOut, or HungUp once the server has closed the connection or it failed and
    // every byte it sent before has been taken.
    LineInput Receive(std::uint8_t& byte, std::chrono::milliseconds wait);
    // True when the byte went out within wait; false on a connection that has ended.
    bool Send(std::uint8_t byte, std::chrono::milliseconds wait);
    // True when a received byte is waiting (does not wait).
    bool ByteReady();
    // Drops what has arrived; RFC 2217 also has the server purge its receive buffer, and waits
    // up to wait for its answer, dropping what arrives before it (the bytes the server had
    // before the purge).
    void DiscardInput(std::chrono::milliseconds wait);

private:
    struct Answer {
        std::uint8_t command;
        std::vector<std::uint8_t> value;
    };
    using Clock = std::chrono::steady_clock;

    static void OnEvent(telnet_t* telnet, telnet_event_t* event, void* self);
    // Reads what the socket holds into the input (through the Telnet layer); waits up to waitMs
    // for it first. False once the connection has ended.
    bool Take(int waitMs);
    // Writes bytes to the socket, waiting for room up to the deadline.
    bool WriteAll(const std::uint8_t* bytes, std::size_t n);
    bool WriteAll(const std::uint8_t* bytes, std::size_t n, Clock::time_point deadline);
    void Subnegotiate(std::uint8_t command, const std::vector<std::uint8_t>& value);
    // Waits up to the deadline for the server's answer to command; nullopt without one.
    std::optional<std::vector<std::uint8_t>> AwaitAnswer(std::uint8_t command,
                                                         Clock::time_point deadline);
    void Ended(int error);

    int fd_ = -1;
    telnet_t* telnet_ = nullptr;
    std::deque<std::uint8_t> input_;
    std::vector<Answer> answers_;
    bool ended_ = false;
    int closeError_ = 0;
    bool sendFailed_ = false;
    bool purgeAnswered_ = true;      // false once a server has left a purge unanswered
    bool comPortRefused_ = false;    // the server will not take COM-PORT-OPTION
    bool comPortTaken_ = false;      // the server has taken it
    bool binaryToServer_ = false;    // the server takes our data as binary (DO BINARY)
    bool binaryFromServer_ = false;  // and sends its own so (WILL BINARY)
    Clock::time_point sendDeadline_{};
};

}  // namespace sork
