#pragma once
// How the program tells the user something or asks a yes/no question.
// The viewer installs a message-box implementation; the command-line paths
// and tests install their own (printing, or recording and answering from a
// script), so that no code below the GUI waits in a modal loop.

#include <optional>
#include <string>
#include <vector>

namespace kestrel {

// What a "choose a file" dialog asks for. `filter` lists the choices in
// Qt's form, "Caption(*.a *.b);;All(*)"; `defaultSuffix` (no dot) is added
// to a saved name typed without one.
struct FileDialogRequest {
    enum class Mode { Open, Save };
    Mode mode = Mode::Open;
    std::string filter;
    std::string defaultSuffix;
    std::string proposedName;  // the file name the dialog starts with (may be empty)
};

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // An OK-only message. `text` is the fixed text the user sees; `detail`
    // (may be empty) names the file and the reason, shown as extra text.
    virtual void showMessage(const std::string& text, const std::string& detail) = 0;
    // A Yes/No question; true for Yes.
    virtual bool askYesNo(const std::string& text) = 0;
    // A file to open (it must exist) or to save to (an existing one only
    // after the user agreed to replace it); nothing when the user cancels.
    // Without a user nothing is chosen.
    virtual std::optional<std::string> chooseFile(const FileDialogRequest& request);
};

// The dialogs in use. The default writes messages to stderr and answers No.
Dialogs& dialogs();

// Keeps the messages for the caller to report its own way (the command
// line prints them as warnings or errors) and answers every question No:
// code that runs without a user never agrees to what it was not told.
class MessageCollector : public Dialogs {
public:
    struct Message {
        std::string text;
        std::string detail;
    };
    const std::vector<Message>& messages() const { return messages_; }

    void showMessage(const std::string& text, const std::string& detail) override;
    bool askYesNo(const std::string& text) override;

private:
    std::vector<Message> messages_;
};

// The only way to install a Dialogs: for the lifetime of the guard, then
// the one before is back.
class ScopedDialogs {
public:
    explicit ScopedDialogs(Dialogs& d);
    ~ScopedDialogs();
    ScopedDialogs(const ScopedDialogs&) = delete;
    ScopedDialogs& operator=(const ScopedDialogs&) = delete;

private:
    Dialogs* previous_;
};

}  // namespace kestrel
