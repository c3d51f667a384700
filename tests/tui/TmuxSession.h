// A program running in a detached tmux session of its own, with its screen read back as text.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace kit::test {

class TmuxSession {
public:
    // True when tmux can be run here.
    static bool available();

    // Starts command (run by sh) in a width × height pane, in folder dir.
    TmuxSession(const std::string& command, const std::filesystem::path& dir, int width = 80,
                int height = 25);
    ~TmuxSession();
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    // Sends tmux key names ("F3", "M-x", "Enter") or text.
    void send(const std::vector<std::string>& keys);
    // The screen rows as UTF-8; with colours, the escape sequences tmux reports for them.
    std::vector<std::string> screen(bool colours = false);
    // Waits up to timeoutMs for the screen to satisfy test; returns whether it did.
    bool waitFor(const std::function<bool(const std::vector<std::string>&)>& test,
                 int timeoutMs = 5000);
    // The process id of the program in the pane.
    int panePid();

private:
    std::string tmux(const std::vector<std::string>& args);
    std::string socket_;
};

}  // namespace kit::test
