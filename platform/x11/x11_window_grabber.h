#pragma once
// Copies of a window's client-area pixels as they show on screen, as 32-bit
// words in device order: blue in bits 0-7, green 8-15, red 16-23, bits 24-31
// zero; rows top first, no padding. Uses one MIT-SHM segment (mode 0600,
// kept and reused between grabs) when the server offers the extension, else
// plain XGetImage.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "platform/x11/x11_display.h"
#include "platform/x11/x11_windows.h"

namespace kestrel {

class X11WindowGrabber {
public:
    // `allowShm` false always uses XGetImage (for comparison in benchmarks).
    explicit X11WindowGrabber(X11Display& display, bool allowShm = true);
    ~X11WindowGrabber();
    X11WindowGrabber(const X11WindowGrabber&) = delete;
    X11WindowGrabber& operator=(const X11WindowGrabber&) = delete;

    // Whether grabs go through shared memory.
    bool usesShm() const { return shared_ != nullptr; }

    // Copies `area` (client coordinates of `window`) into `out`, area.width
    // words per row. Parts of `area` outside the window or off the screen
    // become 0. False, with `out` unspecified, when the window is gone or not
    // mapped, or when `out` holds fewer than area.width x area.height words.
    bool grab(WindowId window, Rect area, std::span<uint32_t> out);

    // Copies the whole client area into `out` with the client width as row
    // stride; rows that do not fit into `out` are left out. Returns the
    // client rectangle in screen coordinates, its height cut to the rows
    // copied; nullopt as for grab().
    std::optional<Rect> grabClientArea(WindowId window, std::span<uint32_t> out);

private:
    struct SharedImage;

    X11Display& display_;
    std::unique_ptr<SharedImage> shared_;  // null when grabs use XGetImage
};

}  // namespace kestrel
