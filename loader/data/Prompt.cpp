/*
 * Keeps one program-wide pointer to the prompt in use, where null stands for the built-in one on
 * standard error. InstallPrompt may therefore return null, and installing that null again restores
 * the default, which is how nested guards unwind. The detailed calls fall back on Message and
 * Confirm, so an implementation need not override them.
 */
#include "loader/data/Prompt.h"

#include <cstdio>

namespace zemtab {

namespace {

StderrPrompt& defaultPrompt() {
    // Built at the first call, so it is ready whenever a prompt is first asked for.
    static StderrPrompt p;
    return p;
}

Prompt* current = nullptr;

}  // namespace

PromptAnswer NegativeAnswer(PromptButtons buttons) {
    switch (buttons) {
        case PromptButtons::Ok: return PromptAnswer::Ok;
        case PromptButtons::YesNo: return PromptAnswer::No;
        case PromptButtons::YesNoCancel:
        case PromptButtons::OkCancel: return PromptAnswer::Cancel;
    }
    // Reached only by a value outside the enumeration.
    return PromptAnswer::Cancel;
}

namespace {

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
    return NegativeAnswer(buttons);
}

std::string StderrPrompt::ChooseFile(const std::string&, const std::string&, bool) {
    return {};
}

}  // namespace zemtab
