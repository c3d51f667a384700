// The simulated unit on raw TCP: `unitsim --listen HOST:PORT` takes one client at a time, as a
// serial device server's port does, and serves the next once it has gone.
#pragma once

#include <atomic>
#include <string>

namespace unitsim {

struct Listener {
    int fd = -1;
    std::string url;  // "socket://HOST:PORT", the port the system gave for port 0
    std::string error;
};

// Listens on "HOST:PORT" ("[v6]:PORT" for an IPv6 address; port 0 takes a free one).
Listener ListenOn(const std::string& hostPort);
// Waits for the next client until stop is set: its connection, or -1 once stopping.
int AcceptClient(const Listener& listener, const std::atomic<bool>& stop);
void CloseListener(Listener& listener);

}  // namespace unitsim
