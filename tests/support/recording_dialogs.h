#pragma once
// A Dialogs for tests: keeps every message, question and file request and
// answers the questions and file requests from scripts (front first): No
// and no file once a script is used up.

#include <deque>
#include <optional>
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
    std::vector<FileDialogRequest> fileRequests;
    std::deque<std::optional<std::string>> fileAnswers;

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
    std::optional<std::string> chooseFile(const FileDialogRequest& request) override {
        fileRequests.push_back(request);
        if (fileAnswers.empty()) {
            return std::nullopt;
        }
        std::optional<std::string> answer = fileAnswers.front();
        fileAnswers.pop_front();
        return answer;
    }
};

}  // namespace kestrel::test
