#pragma once
// A QApplication on Qt's offscreen platform, made once per test program,
// for widget tests that need no real screen.

#include <QApplication>

namespace kestrel::test {

inline void ensureOffscreenQtApplication() {
    if (QApplication::instance() != nullptr) {
        return;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "kestrel-test";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
}

}  // namespace kestrel::test
