// snapmate: lets the user click a white picture in another program's window
// and reports that window and the picture's rectangle through "texture.ini"
// next to the executable. Takes no arguments.

#include <QApplication>

#include <cstdio>
#include <memory>

#include "capture/capture_dialog.h"
#include "platform/dialogs/qt_message_dialogs.h"
#include "platform/x11/x11_desktop_windows.h"
#include "platform/x11/x11_display.h"

int main(int argc, char** argv) {
    // Other programs' windows can only be found and copied through X11,
    // also inside a Wayland session (through its X server).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    QApplication app(argc, argv);
    std::unique_ptr<kestrel::X11Display> display = kestrel::X11Display::open();
    if (display == nullptr) {
        std::fprintf(stderr, "snapmate: cannot connect to the X server\n");
        return 1;
    }
    kestrel::X11DesktopWindows desktop(*display);
    kestrel::QtMessageDialogs messages(QStringLiteral("snapmate"));
    kestrel::CaptureDialog dialog(desktop, messages);
    dialog.exec();
    return 0;
}
