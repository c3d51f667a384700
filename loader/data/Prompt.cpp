#include "loader/data/Prompt.h"

#include <cstdio>

namespace zemtab {

namespace {

StderrPrompt& defaultPrompt() {
    static StderrPrompt p;
    return p;
}

Prompt* current = nullptr;

PromptAnswer negativeOf(PromptButtons buttons) {
    switch (buttons) {
        case PromptButtons::Ok: return PromptAnswer::Ok;
        case PromptButtons::YesNo: return PromptAnswer::No;
        case PromptButtons::YesNoCancel:
        case PromptButtons::OkCancel: return PromptAnswer::Cancel;
    }
    return PromptAnswer::Cancel;
}

std::string joined(const DetailedText& m) {
    return m.detail.empty() ? m.text : m.text + "\n" + m.detail;
}

}  // namespace

Prompt& CurrentPrompt() {
    return current != nullptr ? *current : defaultPrompt();
}

Prompt* InstallPrompt(Prompt* p) {
    Prompt* previous = current;
    current = p;
    return previous;
}

void Prompt::MessageDetailed(const DetailedText& m) {
    Message(joined(m));
}

PromptAnswer Prompt::ConfirmDetailed(const DetailedText& m, PromptButtons buttons) {
    return Confirm(joined(m), buttons);
}

void StderrPrompt::Message(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
}

PromptAnswer StderrPrompt::Confirm(const std::string& text, PromptButtons buttons) {
    Message(text);
    return negativeOf(buttons);
}

std::string StderrPrompt::ChooseFile(const std::string&, const std::string&, bool) {
    return {};
}

void ScriptedPrompt::Message(const std::string& text) {
    MessageDetailed({text, {}});
}

PromptAnswer ScriptedPrompt::Confirm(const std::string& text, PromptButtons buttons) {
    return ConfirmDetailed({text, {}}, buttons);
}

void ScriptedPrompt::MessageDetailed(const DetailedText& m) {
    shown.push_back(m.text);
    details.push_back(m.detail);
}

PromptAnswer ScriptedPrompt::ConfirmDetailed(const DetailedText& m, PromptButtons buttons) {
    shown.push_back(m.text);
    details.push_back(m.detail);
    if (answers.empty()) return negativeOf(buttons);
    PromptAnswer a = answers.front();
    answers.pop_front();
    return a;
}

std::string ScriptedPrompt::ChooseFile(const std::string& title, const std::string&, bool) {
    shown.push_back(title);
    details.emplace_back();
    if (files.empty()) return {};
    std::string f = files.front();
    files.pop_front();
    return f;
}

}  // namespace zemtab
