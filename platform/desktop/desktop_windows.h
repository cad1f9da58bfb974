#pragma once
// What the capture tool and the viewer's live capture ask of the desktop:
// where the pointer is, which titled window lies under it, a window's title,
// client rectangle and state, the list of top-level windows, and copies of
// a window's client-area pixels. Every query copes with a window that
// vanished in the meantime by answering "no window" (kNoWindow, nullopt,
// false or an empty title); none of them throws.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "shared/geometry.h"

namespace kestrel {

// Native window handles fit in 32 bits (the handle field of "texture.ini");
// 0 means "no window".
using WindowId = uint32_t;
inline constexpr WindowId kNoWindow = 0;

struct TitledWindow {
    WindowId window = kNoWindow;
    std::string title;  // UTF-8
};

inline constexpr size_t kMaxTopLevelWindows = 1000;

class DesktopWindows {
public:
    virtual ~DesktopWindows() = default;

    // Size of the desktop in pixels.
    virtual Size screenSize() = 0;

    // Pointer position in screen coordinates; nullopt when the pointer is
    // not on this desktop.
    virtual std::optional<Point> pointerPosition() = 0;

    // The first window with a non-empty title on the chain from the window
    // under the pointer up its parents; nullopt over the bare desktop.
    virtual std::optional<TitledWindow> titledWindowAtPointer() = 0;

    // The window's current title (UTF-8); empty when it has none or is gone.
    virtual std::string windowTitle(WindowId window) = 0;

    // The window's inside area (its border excluded) in screen coordinates.
    virtual std::optional<Rect> clientRect(WindowId window) = 0;

    // A screen point in the window's client coordinates (may lie outside it).
    virtual std::optional<Point> screenToClient(WindowId window, Point point) = 0;

    // Whether `window` still names a window.
    virtual bool windowExists(WindowId window) = 0;

    // Whether the window is minimised (its pixels cannot be read meanwhile).
    virtual bool isMinimised(WindowId window) = 0;

    // The application windows with their titles (possibly empty), in the
    // desktop's enumeration order; at most `limit` of them.
    virtual std::vector<TitledWindow> topLevelWindows(size_t limit) = 0;

    // Copies `area` (client coordinates) of the window as it shows on screen
    // into `out`, area.width words per row, as 32-bit words in device order
    // (blue in bits 0-7, green 8-15, red 16-23, bits 24-31 zero). Parts of
    // `area` outside the window or off the screen become 0. False, with `out`
    // unspecified, when the window is gone or not shown, or when `out` holds
    // fewer than area.width x area.height words.
    virtual bool grab(WindowId window, Rect area, std::span<uint32_t> out) = 0;

    // Copies the whole client area into `out` with the client width as row
    // stride; rows that do not fit into `out` are left out. Returns the
    // client rectangle in screen coordinates, its height cut to the rows
    // copied; nullopt as for grab() or when the client area has no width.
    virtual std::optional<Rect> grabClientArea(WindowId window, std::span<uint32_t> out) = 0;
};

}  // namespace kestrel
