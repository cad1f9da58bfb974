#pragma once
// Where the capture dialog puts its controls in its two layouts: the compact
// strip shown while the user picks a window, and the full-desktop view of
// the picked picture with its corner previews.

#include <array>
#include <cstdint>

#include "shared/geometry.h"

namespace kestrel {

enum class LayoutMode { Compact = 0, FullDesktop = 1 };

struct ControlPlacement {
    Rect rect;
    bool shown = false;  // shown and enabled, or hidden and disabled
};

struct DialogLayout {
    ControlPlacement captureButton;
    ControlPlacement okButton;
    ControlPlacement cancelButton;
    ControlPlacement frame;
    std::array<ControlPlacement, 4> corners;  // top-left, top-right, bottom-left, bottom-right
};

// The controls' places in a dialog whose client area is width x height.
// Hidden controls keep a zero rectangle except "Capture", which the
// full-desktop layout parks below the corner previews.
DialogLayout layoutDialog(LayoutMode mode, int32_t width, int32_t height);

// The dialog's outer rectangle in a layout: a fifth of the desktop in each
// direction at its top-left corner, or the whole desktop.
Rect dialogRect(LayoutMode mode, int32_t desktopWidth, int32_t desktopHeight);

}  // namespace kestrel
