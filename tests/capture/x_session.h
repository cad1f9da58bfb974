#pragma once
// What the tests need from a real X server beyond starting it (see
// tests/support/): synthetic pointer and key events through XTest, shown
// windows, test windows and properties, pixels, and the pointer grab.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/x11/x11_display.h"
#include "platform/x11/x11_windows.h"

namespace kestrel::test {

// Synthetic input through XTest; every call waits until the server has
// taken the events.
void movePointer(X11Display& display, int x, int y);
void pressButton(X11Display& display);
void releaseButton(X11Display& display);
void clickAt(X11Display& display, int x, int y);
void pressKey(X11Display& display, unsigned long keysym);

// The topmost mapped top-level window of that title other than `except`,
// with its client rectangle in screen coordinates.
struct ShownWindow {
    WindowId window = kNoWindow;
    Rect rect;
};
std::optional<ShownWindow> findShownWindow(X11Display& display, const std::string& title,
                                           WindowId except = kNoWindow);

// Windows of the test's own connection, and their properties; each call
// waits until the server has done it.
WindowId createWindow(X11Display& display, WindowId parent, Rect rect, int border = 0,
                      bool mapped = true);
void destroyWindow(X11Display& display, WindowId window);
void raiseWindow(X11Display& display, WindowId window);
void setTextProperty(X11Display& display, WindowId window, const char* property, const char* type,
                     const std::string& text);
// A list of 32-bit items (ATOM, WINDOW, or a type named after the property).
void setLongsProperty(X11Display& display, WindowId window, const char* property, const char* type,
                      const std::vector<long>& values);

// Whether another client holds the pointer grabbed: the test's own grab
// attempt fails (it is released at once when it succeeds).
bool pointerGrabbedByOther(X11Display& display);

// Whether the keyboard focus is on `window` or inside it.
bool hasInputFocus(X11Display& display, WindowId window);

// The device-order pixel at a client point of a window, or nullopt.
std::optional<uint32_t> pixelAt(X11Display& display, WindowId window, int x, int y);

}  // namespace kestrel::test
