#pragma once
// The live capture's grab on the real desktop: copies a capture image's
// region of its foreign window into the image, once per capture tick.

#include <cstdint>
#include <vector>

#include "platform/desktop/desktop_windows.h"
#include "viewer/imaging/image_buffer.h"

namespace kestrel {

// Regions wider or taller than this are refused (a record from a foreign
// program could otherwise ask for gigabytes); no screen is that large.
inline constexpr int32_t kMaxCaptureSide = 16384;

class DesktopCaptureSource : public CaptureSource {
public:
    // `desktop` must outlive this object.
    explicit DesktopCaptureSource(DesktopWindows& desktop) : desktop_(desktop) {}

    // Fills the image from captureTarget's region of its window:
    // - The stored window, or when it has gone, the last top-level window
    //   whose title equals the stored (non-empty) title exactly; the target
    //   then names that window. Neither: NoWindow.
    // - A minimised window, or one that exists but shows nothing right now:
    //   Minimised, pixels kept.
    // - Otherwise the title follows the window's current one (when it has
    //   one), the region is copied as the screen shows it (parts outside the
    //   window or off the screen black), converted to pixel-word order and
    //   the image takes the region's size: Grabbed. The pixel array is kept
    //   while the size stays.
    // - The window vanishing during the copy: NoWindow, pixels kept.
    // - An empty or oversized region copies nothing: Grabbed, pixels kept.
    // Never Disabled: X11 has no "disabled" state for a top-level window.
    GrabResult grabWindowImage(ImageBuffer& image) override;

private:
    // The stored window, else the one found by title; kNoWindow for none.
    WindowId findWindow(CaptureTarget& target);

    DesktopWindows& desktop_;
    std::vector<uint32_t> deviceWords_;  // the last copy, in device order
};

}  // namespace kestrel
