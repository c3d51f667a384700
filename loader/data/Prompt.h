// Every question or message the loader puts to the operator goes through one Prompt. The windows
// install a Qt implementation; zemtab-cli writes messages to standard error; tests script the
// answers. Nothing below the windows ever opens a box itself.
#pragma once

#include <string>

namespace zemtab {

enum class PromptAnswer { Ok, Cancel, Yes, No };

enum class PromptButtons { Ok, YesNo, YesNoCancel, OkCancel };

// A text of the system's own with more below it: what a command acts on ("Удалить таблицу?" and
// the table it names), or why it failed (the device and the system's reason). The text stays as it
// is; the detail may hold several lines.
struct DetailedText {
    std::string text;
    std::string detail;
};

class Prompt {
public:
    virtual ~Prompt() = default;
    // A plain box with an OK button: information and errors. Texts are UTF-8.
    virtual void Message(const std::string& text) = 0;
    // A question; returns the button the operator chose.
    virtual PromptAnswer Confirm(const std::string& text, PromptButtons buttons) = 0;
    // The same with the detail below the text (in a box, its informative text). By default the
    // detail follows the text on a line of its own; with no detail these are Message and Confirm.
    virtual void MessageDetailed(const DetailedText& m);
    virtual PromptAnswer ConfirmDetailed(const DetailedText& m, PromptButtons buttons);
    // A file choice: returns the path chosen, or an empty text when the operator cancelled.
    virtual std::string ChooseFile(const std::string& title, const std::string& filter,
                                   bool forSaving) = 0;
};

// The answer of a question nobody is there to answer: No or Cancel (OK for a plain box).
PromptAnswer NegativeAnswer(PromptButtons buttons);

// The one prompt in use, installed by the program's entry (zemtab's main, zemtab-cli's commands)
// or by a test's PromptGuard; the windows and every layer below them ask it. Never null: by default
// messages go to standard error, every question is answered with its first button's negative (No /
// Cancel) and file choices are cancelled.
Prompt& CurrentPrompt();
// Installs p (not owned) as the prompt in use; nullptr restores the default. Returns the previous.
Prompt* InstallPrompt(Prompt* p);

// Writes each message as one line on standard error; questions as the default above.
class StderrPrompt : public Prompt {
public:
    void Message(const std::string& text) override;
    PromptAnswer Confirm(const std::string& text, PromptButtons buttons) override;
    std::string ChooseFile(const std::string& title, const std::string& filter,
                           bool forSaving) override;
};

// Installs a prompt for the lifetime of the guard.
class PromptGuard {
public:
    explicit PromptGuard(Prompt& p) : previous_(InstallPrompt(&p)) {}
    ~PromptGuard() { InstallPrompt(previous_); }
    PromptGuard(const PromptGuard&) = delete;
    PromptGuard& operator=(const PromptGuard&) = delete;

private:
    Prompt* previous_;
};

}  // namespace zemtab
