#pragma once
// For tests of the viewer's main window on the test program's private X
// server: the application object under the viewer's class name, made once
// per test program whichever suite comes first, and the settings the window
// writes sent to a folder of the test's own instead of the user's.

#include <QApplication>
#include <QSettings>

#include <string>

#include "viewer/shell/main_window.h"

namespace kestrel::test {

inline void ensureViewerApplication() {
    QCoreApplication::setApplicationName(QString::fromLatin1(kMainFrameClass));
    if (QApplication::instance() != nullptr) {
        return;
    }
    static int argc = 1;
    static char name[] = "kestrel-test";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
}

// Qt reads the settings folder from the environment once per process, so
// each test names its own folder here.
inline void keepSettingsIn(const std::string& folder) {
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QString::fromStdString(folder));
}

}  // namespace kestrel::test
