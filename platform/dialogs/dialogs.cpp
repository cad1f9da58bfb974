/*
 * Routes every message and question through one process-wide Dialogs pointer. It starts at a
 * stderr printer that answers every question No. ScopedDialogs swaps the pointer for its lifetime
 * and restores the previous one when destroyed, so nested guards must end in reverse order.
 */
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

// Dialogs that do not override this never choose a file.
std::optional<std::string> Dialogs::chooseFile(const FileDialogRequest& /*request*/) {
    return std::nullopt;
}

Dialogs& dialogs() {
    return *current;
}

void MessageCollector::showMessage(const std::string& text, const std::string& detail) {
    messages_.push_back({text, detail});
}

bool MessageCollector::askYesNo(const std::string& /*text*/) {
    return false;
}

ScopedDialogs::ScopedDialogs(Dialogs& d) : previous_(current) {
    current = &d;
}

ScopedDialogs::~ScopedDialogs() {
    current = previous_;
}

}  // namespace kestrel
