/*
 * Helpers that drive and inspect a real X server through the test's own connection. The input
 * helpers fake pointer and key events with XTest, the window helpers create, raise and destroy
 * windows and replace their properties, and the query helpers find a viewable top-level window by
 * title, detect a foreign pointer grab, follow the focus up the window tree and read one pixel.
 * Each helper that changes server state ends with XSync, or calls helpers that do, so the server
 * has handled the request before the test goes on. The queries that touch windows of other clients
 * run under an X11ErrorTrap, because such windows can vanish at any moment.
 */
#include "tests/capture/x_session.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include "platform/x11/x11_error_trap.h"

namespace kestrel::test {

void movePointer(X11Display& display, int x, int y) {
    // Screen -1 makes XTest use the screen the pointer is on, and the coordinates are absolute on
    // that screen; CurrentTime sends the event without delay.
    XTestFakeMotionEvent(display.get(), -1, x, y, CurrentTime);
    XSync(display.get(), False);
}

void pressButton(X11Display& display) {
    // Button 1 is pressed (True) without moving the pointer, so the press lands wherever the
    // pointer already is.
    XTestFakeButtonEvent(display.get(), 1, True, CurrentTime);
    XSync(display.get(), False);
}

void releaseButton(X11Display& display) {
    XTestFakeButtonEvent(display.get(), 1, False, CurrentTime);
    XSync(display.get(), False);
}

// The pointer moves first so that the press and release land at (x, y); each step syncs, so the
// three requests reach the server in this order.
void clickAt(X11Display& display, int x, int y) {
    movePointer(display, x, y);
    pressButton(display);
    releaseButton(display);
}

// Press and release are queued together and flushed by the single XSync at the end;
// XKeysymToKeycode gives 0 for a keysym that the current keymap lacks.
void pressKey(X11Display& display, unsigned long keysym) {
    KeyCode code = XKeysymToKeycode(display.get(), keysym);
    XTestFakeKeyEvent(display.get(), code, True, CurrentTime);
    XTestFakeKeyEvent(display.get(), code, False, CurrentTime);
    XSync(display.get(), False);
}

// XQueryTree lists the root's children in stacking order, bottom first, so the scan runs from the
// last index down and the first match is the topmost one.
std::optional<ShownWindow> findShownWindow(X11Display& display, const std::string& title,
                                           WindowId except) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(display.get(), display.root(), &root, &parent, &children, &n)) {
        return std::nullopt;
    }
    // The children array now belongs to `owned`, so every return below leaves it taken care of.
    XPtr<Window> owned(children);
    // The trap spans the whole scan, since a client can destroy a listed window between XQueryTree
    // and the requests made for it here.
    X11ErrorTrap trap(display.get());
    // Counts i from n - 1 down to 0; with n == 0 the unsigned test fails at once and the body
    // never runs.
    for (unsigned int i = n; i-- > 0;) {
        auto window = static_cast<WindowId>(children[i]);
        XWindowAttributes attributes{};
        // The && chain stops early, so attributes are fetched only for windows with the wanted
        // title; IsViewable needs the window and all its ancestors mapped.
        if (window != except && windowTitle(display, window) == title &&
            XGetWindowAttributes(display.get(), window, &attributes) &&
            attributes.map_state == IsViewable) {
            // A match whose client rectangle cannot be read is passed over and the scan goes on to
            // lower windows.
            if (std::optional<Rect> rect = clientRect(display, window)) {
                return ShownWindow{window, *rect};
            }
        }
    }
    return std::nullopt;
}

WindowId createWindow(X11Display& display, WindowId parent, Rect rect, int border, bool mapped) {
    Window w = XCreateSimpleWindow(
        display.get(), parent, rect.x, rect.y, static_cast<unsigned>(rect.width),
        static_cast<unsigned>(rect.height), static_cast<unsigned>(border), 0, 0xFFFFFF);
    if (mapped) {
        XMapWindow(display.get(), w);
    }
    // The sync runs even for an unmapped window, so the id is known to the server before another
    // client is told of it.
    XSync(display.get(), False);
    return static_cast<WindowId>(w);
}

void destroyWindow(X11Display& display, WindowId window) {
    XDestroyWindow(display.get(), window);
    XSync(display.get(), False);
}

void raiseWindow(X11Display& display, WindowId window) {
    XRaiseWindow(display.get(), window);
    XSync(display.get(), False);
}

void setTextProperty(X11Display& display, WindowId window, const char* property, const char* type,
                     const std::string& text) {
    // Format 8 takes the string's bytes without a terminator, and the count is in bytes;
    // PropModeReplace drops any earlier value.
    XChangeProperty(display.get(), window, display.atom(property), display.atom(type), 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(text.data()),
                    static_cast<int>(text.size()));
    XSync(display.get(), False);
}

void setLongsProperty(X11Display& display, WindowId window, const char* property, const char* type,
                      const std::vector<long>& values) {
    // Xlib takes format-32 data as an array of C long whatever the size of long, so a vector<long>
    // has the layout it expects; the count is in items.
    XChangeProperty(display.get(), window, display.atom(property), display.atom(type), 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(values.data()),
                    static_cast<int>(values.size()));
    XSync(display.get(), False);
}

bool pointerGrabbedByOther(X11Display& display) {
    // Only AlreadyGrabbed means another client holds the grab; any other failure, such as
    // GrabNotViewable, returns false too.
    const int result = XGrabPointer(display.get(), display.root(), False, ButtonPressMask,
                                    GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
    if (result == GrabSuccess) {
        // A grab that succeeded is released and synced at once, so the test's own grab never
        // affects the code under test.
        XUngrabPointer(display.get(), CurrentTime);
        XSync(display.get(), False);
    }
    return result == AlreadyGrabbed;
}

bool hasInputFocus(X11Display& display, WindowId window) {
    Window focus = 0;
    int revert = 0;
    // The focus can sit on a child of `window`, so the loop walks up through the parents; it stops
    // at the root, which therefore never counts as a match.
    XGetInputFocus(display.get(), &focus, &revert);
    X11ErrorTrap trap(display.get());
    for (WindowId w = static_cast<WindowId>(focus); w != kNoWindow && w != display.root();
         w = parentWindow(display, w)) {
        if (w == window) {
            return true;
        }
    }
    return false;
}

std::optional<uint32_t> pixelAt(X11Display& display, WindowId window, int x, int y) {
    X11ErrorTrap trap(display.get());
    XWindowAttributes attributes{};
    // XGetImage fails with BadMatch for a window that is not viewable or for a rectangle outside
    // it, so both cases are refused before asking.
    if (!XGetWindowAttributes(display.get(), window, &attributes) ||
        attributes.map_state != IsViewable || x < 0 || y < 0 || x >= attributes.width ||
        y >= attributes.height) {
        return std::nullopt;
    }
    XImage* image = XGetImage(display.get(), window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) {
        return std::nullopt;
    }
    // The mask keeps the low 24 bits, so any top byte of a 32-bit pixel is dropped.
    auto pixel = static_cast<uint32_t>(XGetPixel(image, 0, 0) & 0xFFFFFF);
    XDestroyImage(image);
    // An error reported through the trap means the pixel cannot be trusted, so nullopt is returned
    // even though an image came back.
    if (trap.failed()) {
        return std::nullopt;
    }
    return pixel;
}

}  // namespace kestrel::test
