/*
 * Pure arithmetic for the capture dialog, with no widgets involved. layoutDialog places the
 * controls inside a given client size, and dialogRect gives the dialog's outer rectangle on the
 * desktop for each mode.
 */
#include "capture/capture_layout.h"

#include <algorithm>

namespace kestrel {
namespace {

constexpr int32_t kButtonWidth = 100;
constexpr int32_t kButtonHeight = 20;
constexpr int32_t kCornerSize = 100;
constexpr int32_t kSideWidth = 201;  // two corner previews and the gap between them
constexpr int32_t kSideButtonWidth = 200;

}  // namespace

DialogLayout layoutDialog(LayoutMode mode, int32_t width, int32_t height) {
    DialogLayout l;
    if (mode == LayoutMode::Compact) {
        l.captureButton = {{0, 0, kButtonWidth, kButtonHeight}, true};
        l.cancelButton = {{kButtonWidth, 0, kButtonWidth, kButtonHeight}, true};
        l.frame = {{0, kButtonHeight, width, std::max(0, height - kButtonHeight)}, true};
        return l;
    }
    // For example, at a width of 1920: side is 1719 and right is 1820. The previews sit at x 1719
    // and 1820 on rows 0 and 101. The buttons sit at x 1720 and are 200 wide.
    const int32_t side = width - kSideWidth;
    const int32_t right = width - kCornerSize;
    l.frame = {{0, 0, std::max(0, side), height}, true};
    l.corners[0] = {{side, 0, kCornerSize, kCornerSize}, true};
    l.corners[1] = {{right, 0, kCornerSize, kCornerSize}, true};
    l.corners[2] = {{side, kCornerSize + 1, kCornerSize, kCornerSize}, true};
    l.corners[3] = {{right, kCornerSize + 1, kCornerSize, kCornerSize}, true};
    const int32_t buttons = width - kSideButtonWidth;
    // Capture is hidden in this layout but keeps a rectangle, so applyPlacement still moves it.
    l.captureButton = {{buttons, 240, kSideButtonWidth, kButtonHeight}, false};
    l.okButton = {{buttons, 280, kSideButtonWidth, kButtonHeight}, true};
    l.cancelButton = {{buttons, 300, kSideButtonWidth, kButtonHeight}, true};
    return l;
}

Rect dialogRect(LayoutMode mode, int32_t desktopWidth, int32_t desktopHeight) {
    if (mode == LayoutMode::Compact) {
        // Integer division: 1920 / 5 = 384.
        return {0, 0, desktopWidth / 5, desktopHeight / 5};
    }
    return {0, 0, desktopWidth, desktopHeight};
}

}  // namespace kestrel
