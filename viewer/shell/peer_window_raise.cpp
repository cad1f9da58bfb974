#include "viewer/shell/peer_window_raise.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>
#include <memory>

#include "platform/x11/x11_display.h"
#include "platform/x11/x11_error_trap.h"
#include "platform/x11/x11_windows.h"

namespace kestrel {
namespace {

bool hasClass(Display* display, Window window, const char* windowClass) {
    XClassHint hint{};
    if (XGetClassHint(display, window, &hint) == 0) {
        return false;
    }
    const bool match = hint.res_class != nullptr && std::strcmp(hint.res_class, windowClass) == 0;
    XFree(hint.res_name);
    XFree(hint.res_class);
    return match;
}

// Asks the window manager to bring `window` forward, as a pager would.
void requestActivation(X11Display& display, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = display.atom("_NET_ACTIVE_WINDOW");
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2;  // from a pager: the request is not refused as stealing focus
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display.get(), display.root(), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

}  // namespace

void raiseWindowOfClass(const char* windowClass) {
    const std::unique_ptr<X11Display> display = X11Display::open();
    if (!display) {
        return;
    }
    // A window that goes meanwhile is only not raised.
    X11ErrorTrap trap(display->get());
    for (const TitledWindow& candidate : topLevelWindows(*display)) {
        const auto window = static_cast<Window>(candidate.window);
        if (hasClass(display->get(), window, windowClass)) {
            XRaiseWindow(display->get(), window);
            requestActivation(*display, window);
            trap.failed();
            return;
        }
    }
}

}  // namespace kestrel
