/*
 * Implements Dialogs with modal Qt windows: messages become Warning boxes with OK, questions
 * become Question boxes with Yes and No, and file choices use a QFileDialog. Each window carries
 * the caption given at construction as its title and accessible name. Each is parented to the
 * active modal widget or, failing that, the active window. Every call blocks in exec() until the
 * user answers.
 */
#include "platform/dialogs/qt_message_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

#include <utility>

namespace kestrel {
namespace {

// The box sits over whatever window the user is working with, so that it
// is shown above it and blocks it while open.
QWidget* activeParent() {
    if (QWidget* modal = QApplication::activeModalWidget()) {
        return modal;
    }
    return QApplication::activeWindow();
}

int runBox(QMessageBox::Icon icon, const QString& caption, const std::string& text,
           const std::string& detail, QMessageBox::StandardButtons buttons) {
    QMessageBox box(icon, caption, QString::fromStdString(text), buttons, activeParent());
    box.setAccessibleName(caption);
    if (!detail.empty()) {
        box.setInformativeText(QString::fromStdString(detail));
    }
    return box.exec();
}

}  // namespace

QtMessageDialogs::QtMessageDialogs(QString caption) : caption_(std::move(caption)) {}

void QtMessageDialogs::showMessage(const std::string& text, const std::string& detail) {
    runBox(QMessageBox::Warning, caption_, text, detail, QMessageBox::Ok);
}

bool QtMessageDialogs::askYesNo(const std::string& text) {
    // Any result other than Yes, including closing the box, counts as No.
    return runBox(QMessageBox::Question, caption_, text, {}, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

std::optional<std::string> QtMessageDialogs::chooseFile(const FileDialogRequest& request) {
    const bool save = request.mode == FileDialogRequest::Mode::Save;
    QFileDialog dialog(activeParent(), caption_);
    dialog.setAccessibleName(caption_);
    dialog.setNameFilter(QString::fromStdString(request.filter));
    dialog.setDefaultSuffix(QString::fromStdString(request.defaultSuffix));
    // Saving asks before replacing a file (QFileDialog's default); opening
    // offers only files that exist.
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!request.proposedName.empty()) {
        dialog.selectFile(QString::fromStdString(request.proposedName));
    }
    // A cancelled dialog, or one accepted with nothing selected, yields no file.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    // Only the first selected path is used.
    const QString path = dialog.selectedFiles().constFirst();
    // An empty path is treated like a cancel.
    if (path.isEmpty()) {
        return std::nullopt;
    }
    // toStdString gives the path as UTF-8.
    return path.toStdString();
}

}  // namespace kestrel
