#pragma once
// Window lookup on X11: the window under the pointer, titles, the parent
// chain, client rectangles, and the list of top-level windows. Every query
// copes with a window that vanished in the meantime by answering "no window"
// (kNoWindow, nullopt, false or an empty title).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop/desktop_windows.h"
#include "platform/x11/x11_display.h"

namespace kestrel {

// Pointer position in screen coordinates; nullopt when the pointer is on
// another screen.
std::optional<Point> pointerPosition(X11Display& display);

// The deepest window under the pointer, found by descending from the root;
// kNoWindow over the bare root.
WindowId windowAtPointer(X11Display& display);

// _NET_WM_NAME (UTF-8), else WM_NAME converted to UTF-8; empty when the
// window has neither or is gone.
std::string windowTitle(X11Display& display, WindowId window);

// The window's parent (the root for a top-level window); kNoWindow for the
// root itself or a vanished window.
WindowId parentWindow(X11Display& display, WindowId window);

// The first window with a non-empty title on the chain from `window` up its
// parents (the root excluded).
std::optional<TitledWindow> titledAncestor(X11Display& display, WindowId window);

// titledAncestor of the window under the pointer.
std::optional<TitledWindow> titledWindowAtPointer(X11Display& display);

// The window's inside area (its border excluded) in screen coordinates.
std::optional<Rect> clientRect(X11Display& display, WindowId window);

// A screen point in the window's client coordinates (may lie outside it).
std::optional<Point> screenToClient(X11Display& display, WindowId window, Point point);

// Whether `window` still names a window.
bool windowExists(X11Display& display, WindowId window);

// Whether the window is minimised: WM_STATE iconic or _NET_WM_STATE_HIDDEN.
bool isMinimised(X11Display& display, WindowId window);

// The application windows with their titles (possibly empty): the window
// manager's _NET_CLIENT_LIST_STACKING or _NET_CLIENT_LIST when it keeps one,
// else the root's children bottom to top, each replaced by the window inside
// it that carries WM_STATE when there is one. At most `limit` windows.
std::vector<TitledWindow> topLevelWindows(X11Display& display, size_t limit = kMaxTopLevelWindows);

}  // namespace kestrel
