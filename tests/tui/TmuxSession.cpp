/*
 * Drives a program by running the tmux command once for each action, against a server that belongs
 * to one TmuxSession object. The constructor starts the server with the program in its pane, send
 * and screen then write to and read from that pane, and the destructor kills the server. waitFor
 * polls the captured screen, since the effect of a key may show only some time after send returns.
 */
#include "tests/tui/TmuxSession.h"

#include <unistd.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "tests/support/Process.h"

namespace kit::test {

namespace {

const char* tmuxPath() {
    for (const char* p : {"/usr/bin/tmux", "/usr/local/bin/tmux", "/bin/tmux"})
        if (access(p, X_OK) == 0) return p;
    return nullptr;
}

// Together with the process id it gives each session its own socket name, so sessions alive at the
// same time, even in parallel test processes, do not share a server.
int sessionCounter = 0;

}  // namespace

bool TmuxSession::available() {
    return tmuxPath() != nullptr;
}

TmuxSession::TmuxSession(const std::string& command, const std::filesystem::path& dir, int width,
                         int height)
    : socket_("kit-tui-" + std::to_string(getpid()) + "-" + std::to_string(++sessionCounter)) {
    tmux({"new-session", "-d", "-x", std::to_string(width), "-y", std::to_string(height), "-c",
          dir.string(), command});
    // Keeps the last screen readable after the program has ended.
    tmux({"set-option", "-g", "remain-on-exit", "on"});
}

TmuxSession::~TmuxSession() {
    tmux({"kill-server"});
}

std::string TmuxSession::tmux(const std::vector<std::string>& args) {
    // Reading /dev/null as the configuration keeps a user's own tmux settings out.
    std::vector<std::string> all = {"-L", socket_, "-f", "/dev/null"};
    all.insert(all.end(), args.begin(), args.end());
    return runProgram(tmuxPath(), all, {{"LANG", "C.UTF-8"}}, {}, 10000).out;
}

void TmuxSession::send(const std::vector<std::string>& keys) {
    std::vector<std::string> args = {"send-keys", "-t", "0"};
    args.insert(args.end(), keys.begin(), keys.end());
    tmux(args);
}

std::vector<std::string> TmuxSession::screen(bool colours) {
    std::vector<std::string> args = {"capture-pane", "-p", "-t", "0"};
    if (colours) args.push_back("-e");
    std::istringstream in(tmux(args));
    std::vector<std::string> rows;
    for (std::string line; std::getline(in, line);) rows.push_back(line);
    return rows;
}

bool TmuxSession::waitFor(const std::function<bool(const std::vector<std::string>&)>& test,
                          int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The screen is tested at least once, even when timeoutMs is 0.
    do {
        if (test(screen())) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < end);
    return false;
}

int TmuxSession::panePid() {
    return std::atoi(tmux({"display-message", "-p", "-t", "0", "#{pane_pid}"}).c_str());
}

}  // namespace kit::test
