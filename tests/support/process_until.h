#pragma once
// Runs the Qt event loop until a condition holds (checked every few
// milliseconds) or a deadline passes, for tests that wait on what a window
// does: a paint, a focus change, an answer over a socket.

#include <QEventLoop>
#include <QTimer>

#include <functional>

namespace kestrel::test {

// Whether `done` held before `ms` milliseconds passed.
inline bool processUntil(const std::function<bool()>& done, int ms = 20000) {
    if (done()) {
        return true;
    }
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done()) {
            loop.quit();
        }
    });
    check.start(5);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

}  // namespace kestrel::test
