/*
 * Implements the DesktopWindows interface for X11 by forwarding each call: window queries go to
 * the free functions of x11_windows.h with the shared display, and pixel grabs go to one
 * X11WindowGrabber built over that same display.
 */
#include "platform/x11/x11_desktop_windows.h"

#include "platform/x11/x11_windows.h"

namespace kestrel {

// The grabber is built with shared memory allowed, so it uses MIT-SHM whenever the server offers
// the extension.
X11DesktopWindows::X11DesktopWindows(X11Display& display) : display_(display), grabber_(display) {}

Size X11DesktopWindows::screenSize() {
    return display_.screenSize();
}

std::optional<Point> X11DesktopWindows::pointerPosition() {
    return kestrel::pointerPosition(display_);
}

std::optional<TitledWindow> X11DesktopWindows::titledWindowAtPointer() {
    return kestrel::titledWindowAtPointer(display_);
}

std::string X11DesktopWindows::windowTitle(WindowId window) {
    return kestrel::windowTitle(display_, window);
}

std::optional<Rect> X11DesktopWindows::clientRect(WindowId window) {
    return kestrel::clientRect(display_, window);
}

std::optional<Point> X11DesktopWindows::screenToClient(WindowId window, Point point) {
    return kestrel::screenToClient(display_, window, point);
}

bool X11DesktopWindows::windowExists(WindowId window) {
    return kestrel::windowExists(display_, window);
}

bool X11DesktopWindows::isMinimised(WindowId window) {
    return kestrel::isMinimised(display_, window);
}

std::vector<TitledWindow> X11DesktopWindows::topLevelWindows(size_t limit) {
    return kestrel::topLevelWindows(display_, limit);
}

// The grabber's contract holds here: `out` must hold at least area.width x area.height words, else
// the result is false.
bool X11DesktopWindows::grab(WindowId window, Rect area, std::span<uint32_t> out) {
    return grabber_.grab(window, area, out);
}

std::optional<Rect> X11DesktopWindows::grabClientArea(WindowId window, std::span<uint32_t> out) {
    return grabber_.grabClientArea(window, out);
}

}  // namespace kestrel
