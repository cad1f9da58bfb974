#pragma once
// A Dialogs for tests: keeps every message and question and answers the
// questions from a script (front first), No once the script is used up.

#include <deque>
#include <string>
#include <vector>

#include "platform/dialogs/dialogs.h"

namespace kestrel::test {

class RecordingDialogs : public Dialogs {
public:
    struct Message {
        std::string text;
        std::string detail;
    };
    std::vector<Message> messages;
    std::vector<std::string> questions;
    std::deque<bool> answers;

    void showMessage(const std::string& text, const std::string& detail) override {
        messages.push_back({text, detail});
    }
    bool askYesNo(const std::string& text) override {
        questions.push_back(text);
        if (answers.empty()) {
            return false;
        }
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

}  // namespace kestrel::test
