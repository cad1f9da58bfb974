#include "platform/x11/x11_error_trap.h"

namespace kestrel {
namespace {

// Xlib's error handler is process-wide; traps nest, the innermost one wins.
X11ErrorTrap* activeTrap = nullptr;

// Waits for the server only while some request sent so far has no known
// outcome: after a request with a reply, Xlib has already read the errors of
// every request before it, and a round trip would only cost time (a capture
// tick makes a dozen such calls).
void syncUnanswered(Display* display) {
    if (LastKnownRequestProcessed(display) + 1 < NextRequest(display)) {
        XSync(display, False);
    }
}

}  // namespace

X11ErrorTrap::X11ErrorTrap(Display* display) : display_(display), outer_(activeTrap) {
    syncUnanswered(display_);
    previous_ = XSetErrorHandler(&X11ErrorTrap::handle);
    activeTrap = this;
}

X11ErrorTrap::~X11ErrorTrap() {
    syncUnanswered(display_);
    activeTrap = outer_;
    XSetErrorHandler(previous_);
}

bool X11ErrorTrap::failed() {
    syncUnanswered(display_);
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
