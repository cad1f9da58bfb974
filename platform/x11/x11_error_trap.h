#pragma once
// Catches the X errors of one stretch of requests (a window that vanished
// between two calls answers with BadWindow or BadMatch), so that they are
// reported as a failed result instead of ending the program through Xlib's
// default handler.

#include <X11/Xlib.h>

namespace kestrel {

class X11ErrorTrap {
public:
    // Flushes earlier requests (their errors still go to the handler before)
    // and catches the errors of `display` until the trap goes.
    explicit X11ErrorTrap(Display* display);
    ~X11ErrorTrap();
    X11ErrorTrap(const X11ErrorTrap&) = delete;
    X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;

    // Waits until the server has answered every request made so far; true
    // when one of them failed since the trap was set.
    bool failed();

private:
    static int handle(Display* display, XErrorEvent* event);

    Display* display_;
    X11ErrorTrap* outer_;
    XErrorHandler previous_;
    bool failed_ = false;
};

}  // namespace kestrel
