#include "tests/support/TmuxSession.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "tests/support/Process.h"

namespace kit::test {

namespace {

const char* tmuxPath() {
    // Only these fixed places are tried; PATH is not searched.
    for (const char* p : {"/usr/bin/tmux", "/usr/local/bin/tmux", "/bin/tmux"})
        if (access(p, X_OK) == 0) return p;
    return nullptr;
}

// Each session has a server of its own: a new one never meets the last one shutting down.
std::atomic<int> sessionCounter{0};

std::string firstLine(const std::string& text) {
    // Without a line feed, find gives npos and substr returns the whole text.
    return text.substr(0, text.find('\n'));
}

}  // namespace

std::string ShellQuoted(const std::string& s) {
    std::string out = "'";
    // A single quote cannot be escaped inside single quotes, so the word is closed, an escaped
    // quote added and the word reopened: it's becomes 'it'\''s'.
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

bool TmuxSession::Available() {
    return tmuxPath() != nullptr;
}

TmuxSession::TmuxSession(const std::string& command, const std::filesystem::path& dir, int width,
                         int height)
    : socket_("kit-" + std::to_string(getpid()) + "-" + std::to_string(++sessionCounter)) {
    // One invocation: the pane is kept from the start, also for a program that ends at once. The
    // pane's programs run in a UTF-8 locale whatever the caller's is, as the screen is read.
    tmux({"start-server",
          ";",
          "set-option",
          "-g",
          "remain-on-exit",
          "on",
          ";",
          "new-session",
          "-d",
          "-x",
          std::to_string(width),
          "-y",
          std::to_string(height),
          "-c",
          dir.string(),
          "-e",
          "LANG=C.UTF-8",
          "-e",
          "LC_ALL=",
          command});
}

TmuxSession::~TmuxSession() {
    tmux({"kill-server"});
}

std::string TmuxSession::tmux(const std::vector<std::string>& args) const {
    if (tmuxPath() == nullptr) return {};
    // The empty configuration file keeps the user's own tmux settings from changing the result.
    std::vector<std::string> all = {"-L", socket_, "-f", "/dev/null"};
    all.insert(all.end(), args.begin(), args.end());
    // Only the standard output comes back: a failed or timed-out client shows up as missing text,
    // not as an error.
    return RunProgram(tmuxPath(), all, {{"LANG", "C.UTF-8"}}, {}, 10000).out;
}

void TmuxSession::Send(const std::vector<std::string>& args) const {
    std::vector<std::string> all = {"send-keys", "-t", "0"};
    all.insert(all.end(), args.begin(), args.end());
    tmux(all);
}

void TmuxSession::Keys(const std::string& keys) const {
    std::istringstream in(keys);
    std::vector<std::string> names;
    // Splitting at whitespace means a blank itself cannot be typed this way; it needs its key
    // name, Space.
    for (std::string k; in >> k;) names.push_back(k);
    Send(names);
}

std::vector<std::string> TmuxSession::Rows(bool colours) const {
    std::vector<std::string> args = {"capture-pane", "-p", "-t", "0"};
    if (colours) args.emplace_back("-e");
    std::istringstream in(tmux(args));
    std::vector<std::string> rows;
    for (std::string line; std::getline(in, line);) rows.push_back(line);
    return rows;
}

std::string TmuxSession::Screen() const {
    std::string text;
    for (const std::string& row : Rows()) text += row + '\n';
    return text;
}

bool TmuxSession::WaitFor(const std::function<bool(const std::string&)>& test,
                          int timeoutMs) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The screen is tested before the clock, so even a timeout of 0 gets one look.
    do {
        if (test(Screen())) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    } while (std::chrono::steady_clock::now() < end);
    return false;
}

bool TmuxSession::WaitForText(const std::string& text, int timeoutMs) const {
    return WaitFor([&](const std::string& s) { return s.find(text) != std::string::npos; },
                   timeoutMs);
}

void TmuxSession::Resize(int width, int height) const {
    tmux({"resize-window", "-t", "0", "-x", std::to_string(width), "-y", std::to_string(height)});
}

int TmuxSession::PanePid() const {
    // atoi turns an empty answer into 0, so 0 means that no pid was obtained.
    return std::atoi(tmux({"display-message", "-p", "-t", "0", "#{pane_pid}"}).c_str());
}

std::string TmuxSession::PaneTty() const {
    // tmux ends its answer with a line feed, which would spoil the device path.
    return firstLine(tmux({"display-message", "-p", "-t", "0", "#{pane_tty}"}));
}

}  // namespace kit::test
