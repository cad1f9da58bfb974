#pragma once
// Dialogs shown as Qt message boxes: messages with an OK button, questions
// with Yes and No; files chosen in a QFileDialog. Each box is modal over the program's active
// window and carries the program's caption.

#include <QString>

#include "platform/dialogs/dialogs.h"

namespace kestrel {

class QtMessageDialogs : public Dialogs {
public:
    // `caption` is the title of every box (the program's name).
    explicit QtMessageDialogs(QString caption);

    void showMessage(const std::string& text, const std::string& detail) override;
    bool askYesNo(const std::string& text) override;
    std::optional<std::string> chooseFile(const FileDialogRequest& request) override;

private:
    QString caption_;
};

}  // namespace kestrel
