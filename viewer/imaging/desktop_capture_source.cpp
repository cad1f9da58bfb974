#include "viewer/imaging/desktop_capture_source.h"

#include <algorithm>

namespace kestrel {

WindowId DesktopCaptureSource::findWindow(CaptureTarget& target) {
    if (desktop_.windowExists(target.window)) {
        return target.window;
    }
    // An empty title would match any untitled window: it names none.
    if (target.title.empty()) {
        return kNoWindow;
    }
    const std::vector<TitledWindow> windows = desktop_.topLevelWindows(kMaxTopLevelWindows);
    auto last = std::find_if(windows.rbegin(), windows.rend(),
                             [&](const TitledWindow& w) { return w.title == target.title; });
    if (last == windows.rend()) {
        return kNoWindow;
    }
    target.window = last->window;
    return target.window;
}

GrabResult DesktopCaptureSource::grabWindowImage(ImageBuffer& image) {
    if (!image.captureTarget || image.captureTarget->window == kNoWindow) {
        return GrabResult::NoWindow;
    }
    CaptureTarget& target = *image.captureTarget;
    const WindowId window = findWindow(target);
    if (window == kNoWindow) {
        return GrabResult::NoWindow;
    }
    if (desktop_.isMinimised(window)) {
        return GrabResult::Minimised;
    }
    // Follows renames (a paint program marking its picture as changed), so
    // that a later search by title finds the window under its new name. A
    // window that vanished reads as untitled and keeps the stored title.
    if (std::string title = desktop_.windowTitle(window); !title.empty() && title != target.title) {
        target.title = std::move(title);
    }

    const Rect area = target.area;
    if (area.width <= 0 || area.height <= 0 || area.width > kMaxCaptureSide ||
        area.height > kMaxCaptureSide) {
        return GrabResult::Grabbed;
    }
    const size_t count = static_cast<size_t>(area.width) * static_cast<size_t>(area.height);
    deviceWords_.resize(count);
    // Copied aside first, so that a window vanishing meanwhile leaves the
    // image's last picture whole.
    if (!desktop_.grab(window, area, deviceWords_)) {
        return desktop_.windowExists(window) ? GrabResult::Minimised : GrabResult::NoWindow;
    }
    if (image.pixels.size() != count) {
        image.allocatePixels(area.width, area.height);
    }
    std::transform(deviceWords_.begin(), deviceWords_.end(), image.pixels.begin(), swapRedBlue);
    image.width = area.width;
    image.height = area.height;
    image.markPixelsChanged();
    return GrabResult::Grabbed;
}

}  // namespace kestrel
