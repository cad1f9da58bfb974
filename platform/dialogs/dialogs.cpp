#include "platform/dialogs/dialogs.h"

#include <cstdio>

namespace kestrel {
namespace {

class StderrDialogs : public Dialogs {
public:
    void showMessage(const std::string& text, const std::string& detail) override {
        if (detail.empty()) {
            std::fprintf(stderr, "%s\n", text.c_str());
        } else {
            std::fprintf(stderr, "%s: %s\n", detail.c_str(), text.c_str());
        }
    }
    bool askYesNo(const std::string& text) override {
        std::fprintf(stderr, "%s [answered No]\n", text.c_str());
        return false;
    }
};

StderrDialogs defaultDialogs;
Dialogs* current = &defaultDialogs;

}  // namespace

Dialogs& dialogs() {
    return *current;
}

void setDialogs(Dialogs* d) {
    current = d ? d : &defaultDialogs;
}

void RecordingDialogs::showMessage(const std::string& text, const std::string& detail) {
    messages.push_back({text, detail});
}

bool RecordingDialogs::askYesNo(const std::string& text) {
    questions.push_back(text);
    if (answers.empty()) {
        return false;
    }
    bool answer = answers.front();
    answers.pop_front();
    return answer;
}

ScopedDialogs::ScopedDialogs(Dialogs& d) : previous_(&dialogs()) {
    setDialogs(&d);
}

ScopedDialogs::~ScopedDialogs() {
    setDialogs(previous_);
}

}  // namespace kestrel
