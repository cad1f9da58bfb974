#include "platform/dialogs/qt_message_dialogs.h"

#include <QApplication>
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
    return runBox(QMessageBox::Question, caption_, text, {}, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

}  // namespace kestrel
