// The windowed viewer's entry point, exported from its module; kestrelview
// hands it the command line once it knows that a window is wanted.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/shell/command_line.h"
#include "viewer/shell/document.h"
#include "viewer/shell/main_window.h"

// After Qt's headers: Xlib defines macros (Bool, Status) that they refuse.
#include <X11/Xlib.h>

namespace {

// Qt aborts the whole process when its X11 platform cannot reach the X
// server; the viewer says so in one line and fails instead. Other Qt
// platforms chosen through QT_QPA_PLATFORM are left to Qt.
bool displayReachable() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform && std::string_view(platform).substr(0, 3) != "xcb") {
        return true;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return false;
    }
    XCloseDisplay(display);
    return true;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int kestrelview_window_main(int argc,
                                                                              char** argv) {
    using namespace kestrel;
    // The program has parsed this command line already; parsing it again
    // here keeps the module's interface to plain C.
    CliOptions options;
    std::string error;
    if (!parseCommandLine(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        return 2;
    }
    if (!displayReachable()) {
        const char* name = XDisplayName(nullptr);
        std::fprintf(stderr,
                     "kestrelview: cannot open the display \"%s\" for the viewer's window "
                     "(a picture without a display: kestrelview --output FILE MAP)\n",
                     name ? name : "");
        return 1;
    }
    Document document;
    return runViewer(argv[0], document, options);
}
