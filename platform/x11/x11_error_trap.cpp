#include "platform/x11/x11_error_trap.h"

namespace kestrel {
namespace {

// Xlib's error handler is process-wide; traps nest, the innermost one wins.
X11ErrorTrap* activeTrap = nullptr;

}  // namespace

X11ErrorTrap::X11ErrorTrap(Display* display) : display_(display), outer_(activeTrap) {
    XSync(display_, False);
    previous_ = XSetErrorHandler(&X11ErrorTrap::handle);
    activeTrap = this;
}

X11ErrorTrap::~X11ErrorTrap() {
    XSync(display_, False);
    activeTrap = outer_;
    XSetErrorHandler(previous_);
}

bool X11ErrorTrap::failed() {
    XSync(display_, False);
    return failed_;
}

int X11ErrorTrap::handle(Display* display, XErrorEvent* event) {
    for (X11ErrorTrap* trap = activeTrap; trap != nullptr; trap = trap->outer_) {
        if (trap->display_ == display) {
            trap->failed_ = true;
            return 0;
        }
    }
    // Another connection's error: whoever handled errors before decides.
    X11ErrorTrap* outermost = activeTrap;
    while (outermost != nullptr && outermost->outer_ != nullptr) {
        outermost = outermost->outer_;
    }
    if (outermost != nullptr && outermost->previous_ != nullptr) {
        return outermost->previous_(display, event);
    }
    return 0;
}

}  // namespace kestrel
