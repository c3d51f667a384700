// A program on a real terminal: a tmux server of its own runs a shell command in a pane of the
// given size in a folder; the test types keys with send-keys and reads the screen with
// capture-pane. The pane stays after the program ends, so its last screen can still be read.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace kit::test {

// The text as one word of a shell command line.
std::string ShellQuoted(const std::string& s);

class TmuxSession {
public:
    // True when tmux can be run here.
    static bool Available();

    // Starts command (run by the shell) in a width × height pane, in folder dir.
    TmuxSession(const std::string& command, const std::filesystem::path& dir, int width = 80,
                int height = 25);
    ~TmuxSession();
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    // Key names as send-keys takes them ("F3", "M-x", "Enter", "Down", plain characters),
    // separated by blanks.
    void Keys(const std::string& keys) const;
    // send-keys with these arguments as they stand (for example {"-H", "1b", "5b"}).
    void Send(const std::vector<std::string>& args) const;
    // The screen rows as UTF-8; with colours, the escape sequences tmux reports for them.
    std::vector<std::string> Rows(bool colours = false) const;
    // The screen as one text, rows ended by line feeds.
    std::string Screen() const;
    // Waits up to timeoutMs for the screen to satisfy test; returns whether it did.
    bool WaitFor(const std::function<bool(const std::string&)>& test, int timeoutMs = 10000) const;
    bool WaitForText(const std::string& text, int timeoutMs = 10000) const;
    // Gives the window, and so the pane and the program's terminal, a new size.
    void Resize(int width, int height) const;
    // The process id of the program in the pane, and the pane's terminal device.
    int PanePid() const;
    std::string PaneTty() const;

private:
    std::string tmux(const std::vector<std::string>& args) const;
    std::string socket_;
};

}  // namespace kit::test
