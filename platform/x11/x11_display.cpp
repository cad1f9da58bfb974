/*
 * Owns one Xlib connection, opened by open() and closed by the destructor, and caches atoms by
 * name so each name is interned only once per connection.
 */
#include "platform/x11/x11_display.h"

#include <X11/Xlib.h>

namespace kestrel {

std::unique_ptr<X11Display> X11Display::open(const char* name) {
    Display* display = XOpenDisplay(name);
    if (display == nullptr) {
        return nullptr;
    }
    return std::unique_ptr<X11Display>(new X11Display(display));
}

X11Display::~X11Display() {
    XCloseDisplay(display_);
}

WindowId X11Display::root() const {
    return static_cast<WindowId>(DefaultRootWindow(display_));
}

Size X11Display::screenSize() const {
    int screen = DefaultScreen(display_);
    return {DisplayWidth(display_, screen), DisplayHeight(display_, screen)};
}

unsigned long X11Display::atom(const char* name) {
    auto it = atoms_.find(name);
    if (it != atoms_.end()) {
        return it->second;
    }
    // False asks the server to create an atom it has not seen yet, rather than answer None for it.
    Atom a = XInternAtom(display_, name, False);
    atoms_.emplace(name, a);
    return a;
}

void XFreeDeleter::operator()(void* p) const {
    if (p != nullptr) {
        XFree(p);
    }
}

}  // namespace kestrel
