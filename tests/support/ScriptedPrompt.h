// The prompt of the loader's tests: records every text shown and hands out queued answers (the
// negative answer when none is left) and file names (a cancelled choice when none is left).
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "loader/data/Prompt.h"

namespace zemtab {

class ScriptedPrompt : public Prompt {
public:
    void Message(const std::string& text) override { MessageDetailed({text, {}}); }
    PromptAnswer Confirm(const std::string& text, PromptButtons buttons) override {
        return ConfirmDetailed({text, {}}, buttons);
    }
    void MessageDetailed(const DetailedText& m) override { record(m); }
    PromptAnswer ConfirmDetailed(const DetailedText& m, PromptButtons buttons) override {
        record(m);
        if (answers.empty()) return NegativeAnswer(buttons);
        const PromptAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    std::string ChooseFile(const std::string& title, const std::string& /*filter*/,
                           bool /*forSaving*/) override {
        record({title, {}});
        if (files.empty()) return {};
        std::string f = files.front();
        files.pop_front();
        return f;
    }

    std::vector<std::string> shown;    // messages, questions and file dialog titles, in order
    std::vector<std::string> details;  // the detail below each entry of shown (empty for none)
    std::deque<PromptAnswer> answers;  // for Confirm
    std::deque<std::string> files;     // for ChooseFile

private:
    void record(const DetailedText& m) {
        shown.push_back(m.text);
        details.push_back(m.detail);
    }
};

}  // namespace zemtab
