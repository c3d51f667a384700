// A program on a real terminal: a tmux server of its own runs a shell command at 80 x 25 in a
// folder; the test types keys with send-keys and reads the screen with capture-pane.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

namespace kit::test {

// The text as one word of a shell command line.
inline std::string shellQuoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Runs a shell command and returns what it printed.
inline std::string shellOutput(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (p == nullptr) return out;
    char buf[4096];
    std::size_t n = 0;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

inline bool haveTmux() {
    return shellOutput("command -v tmux").find("tmux") != std::string::npos;
}

class TmuxSession {
public:
    // name tells the sessions of one test program apart. The command runs under sh -c in
    // folder and the pane stays open for a while after it ends.
    TmuxSession(const std::string& name, const std::filesystem::path& folder,
                const std::string& command, int width = 80, int height = 25)
        : socket_("kit-" + name + "-" + std::to_string(getpid())) {
        shellOutput(tmux() + " -f /dev/null new-session -d -x " + std::to_string(width) + " -y " +
                    std::to_string(height) + " -c " + shellQuoted(folder.string()) + " " +
                    shellQuoted("sh -c " + shellQuoted(command + "; sleep 30")) + " 2>&1");
    }
    ~TmuxSession() { shellOutput(tmux() + " kill-server 2>/dev/null"); }
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    std::string Screen() const { return shellOutput(tmux() + " capture-pane -p 2>/dev/null"); }
    // Keys as send-keys names them ("Enter", "Down", "IC", "M-x", or plain characters).
    void Keys(const std::string& keys) const { shellOutput(tmux() + " send-keys " + keys); }

    // Waits up to timeoutMs for the screen to satisfy the test.
    bool WaitFor(const std::function<bool(const std::string&)>& test, int timeoutMs = 10000) const {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        do {
            if (test(Screen())) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        } while (std::chrono::steady_clock::now() < end);
        return false;
    }
    bool WaitForText(const std::string& text, int timeoutMs = 10000) const {
        return WaitFor([&](const std::string& s) { return s.find(text) != std::string::npos; },
                       timeoutMs);
    }

private:
    std::string tmux() const { return "tmux -L " + socket_; }
    std::string socket_;
};

}  // namespace kit::test
