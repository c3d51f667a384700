// The Prompt of the windows: Qt message boxes and file dialogs. A device operation that runs off
// the window's thread still gets its boxes on that thread.
#pragma once

#include <functional>
#include <string>

#include "loader/data/Prompt.h"

class QWidget;

namespace zemtab::ui {

// The caption of every message box: the application's title.
inline constexpr const char* kApplicationTitle = "zemtab01_03";
// The save dialogs' question before an existing file is replaced; the file is named below it.
inline constexpr const char* kReplaceFile = "Файл уже существует. Заменить его?";

// What the next file choice starts from, beyond what Prompt::ChooseFile says.
struct FileDialogHint {
    std::string folder;         // the folder the dialog starts in
    std::string name;           // the proposed file name
    bool chooseFolder = false;  // a folder is chosen; the answer is that folder with a trailing "/"
    // For a file to save: the name the file is written under for a typed name (the writer may
    // change its extension). The dialog settles it before it closes and asks about replacing an
    // existing file for that name, not the typed one; the choice returns it.
    std::function<std::string(const std::string&)> finalName;
};

// A prompt whose file dialogs can be prepared; windows call HintNextFileDialog before a choice.
class FileDialogHints {
public:
    virtual ~FileDialogHints() = default;
    virtual void NextFileDialog(const FileDialogHint& hint) = 0;
};

// Hands the hint to prompt when it takes hints (a prompt of a test may not).
void HintNextFileDialog(Prompt& prompt, const FileDialogHint& hint);

// A filter in the form the windows give it, "Описание|*.A;*.B|...", in Qt's form: descriptions
// followed by their patterns in parentheses, upper- and lower-case, separated by ";;".
std::string QtFilter(const std::string& filter);

class QtPrompt final : public Prompt, public FileDialogHints {
public:
    // parent: the window the boxes stand over (may be null, and may be changed later).
    explicit QtPrompt(QWidget* parent = nullptr) : parent_(parent) {}
    void SetParent(QWidget* parent) { parent_ = parent; }

    void Message(const std::string& text) override;
    PromptAnswer Confirm(const std::string& text, PromptButtons buttons) override;
    void MessageDetailed(const DetailedText& m) override;
    PromptAnswer ConfirmDetailed(const DetailedText& m, PromptButtons buttons) override;
    std::string ChooseFile(const std::string& title, const std::string& filter,
                           bool forSaving) override;
    void NextFileDialog(const FileDialogHint& hint) override { hint_ = hint; }

private:
    void ShowMessage(const DetailedText& m);
    PromptAnswer AskConfirm(const DetailedText& m, PromptButtons buttons);
    std::string RunFileDialog(const std::string& title, const std::string& filter, bool forSaving);

    QWidget* parent_;
    FileDialogHint hint_;
};

}  // namespace zemtab::ui
