/*
 * Opens a listening TCP socket from a HOST:PORT text and hands out its connections one at a time.
 * ListenOn splits the text, resolves it, keeps the first address that binds and reads the real
 * port back into the URL. Its failures leave through one helper, which gives a reason and a
 * descriptor of -1. AcceptClient then waits on that descriptor, and the connection it returns
 * belongs to the caller.
 */
#include "unitsim/Listen.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace unitsim {

namespace {

// Bounds how long a stop request can go unnoticed while no client comes.
constexpr int kStopCheckMs = 100;

Listener failed(Listener& l, const std::string& what, const std::string& reason) {
    l.error = what + ": " + reason;
    CloseListener(l);
    return l;
}

}  // namespace

Listener ListenOn(const std::string& hostPort) {
    Listener l;
    // The last colon splits host from port, so "[::1]:4001" gives "[::1]" and "4001".
    const std::size_t colon = hostPort.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 >= hostPort.size())
        return failed(l, hostPort, "HOST:PORT is needed");
    std::string host = hostPort.substr(0, colon);
    const std::string port = hostPort.substr(colon + 1);
    const bool v6 = host.size() >= 2 && host.front() == '[' && host.back() == ']';
    if (v6) host = host.substr(1, host.size() - 2);
    // The length and digit tests run first, so std::stol sees one to five digits and cannot throw.
    if (port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos ||
        std::stol(port) > 65535)
        return failed(l, hostPort, "wrong port");

    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const int looked = getaddrinfo(host.c_str(), port.c_str(), &hints, &found);
    if (looked != 0) return failed(l, hostPort, gai_strerror(looked));
    int error = 0;
    for (const addrinfo* a = found; a != nullptr && l.fd < 0; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            error = errno;
            continue;
        }
        const int on = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (::bind(fd, a->ai_addr, a->ai_addrlen) == 0 && ::listen(fd, 1) == 0) {
            l.fd = fd;
        } else {
            // Saved before close, which may overwrite errno; the last address's failure is the one
            // reported.
            error = errno;
            ::close(fd);
        }
    }
    freeaddrinfo(found);
    if (l.fd < 0) return failed(l, hostPort, std::strerror(error));

    // With port 0 the system picks the port, so the bound address has to be asked for it.
    sockaddr_storage bound{};
    socklen_t size = sizeof bound;
    getsockname(l.fd, reinterpret_cast<sockaddr*>(&bound), &size);
    const unsigned number = bound.ss_family == AF_INET6
                                ? ntohs(reinterpret_cast<const sockaddr_in6*>(&bound)->sin6_port)
                                : ntohs(reinterpret_cast<const sockaddr_in*>(&bound)->sin_port);
    l.url = "socket://" + (v6 ? "[" + host + "]" : host) + ":" + std::to_string(number);
    return l;
}

int AcceptClient(const Listener& listener, const std::atomic<bool>& stop) {
    while (!stop.load()) {
        pollfd p{listener.fd, POLLIN, 0};
        const int r = poll(&p, 1, kStopCheckMs);
        // A time-out and an interrupted poll both lead back to the stop test.
        if (r <= 0) continue;
        const int client = ::accept4(listener.fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        // Each byte of an answer leaves as it is written, as on a serial line.
        const int on = 1;
        setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        return client;
    }
    return -1;
}

void CloseListener(Listener& listener) {
    if (listener.fd >= 0) ::close(listener.fd);
    listener.fd = -1;
}

}  // namespace unitsim
