#include "capture/window_picker.h"

#include <algorithm>
#include <cstddef>

#include "capture/detect_region.h"
#include "capture/picture_marks.h"
#include "shared/utf16.h"

namespace kestrel {

WindowPicker::WindowPicker(DesktopWindows& desktop) : desktop_(desktop) {}

bool WindowPicker::start() {
    if (state_ != CaptureState::Idle && state_ != CaptureState::Found) {
        return false;
    }
    const Size desktop = desktop_.screenSize();
    picture_.assign(static_cast<size_t>(std::max(0, desktop.width)) *
                        static_cast<size_t>(std::max(0, desktop.height)),
                    0);
    // The renewed picture holds no window yet, so hovering the window copied
    // in an earlier pick must copy it again.
    pictureRect_ = {};
    lastGrabbed_ = kNoWindow;
    state_ = CaptureState::Picking;
    return true;
}

bool WindowPicker::pickTick() {
    if (state_ != CaptureState::Picking) {
        return false;
    }
    std::optional<TitledWindow> found = desktop_.titledWindowAtPointer();
    return found && grabClientArea(found->window) == Grab::Copied;
}

void WindowPicker::pointerMoved(Point screen) {
    if (state_ == CaptureState::Picking) {
        cursor_ = screen;
    }
}

// A pick over a point without a titled window, or over one that vanishes
// meanwhile, leaves the picker idle; the user can start again.
bool WindowPicker::finishPick() {
    if (state_ != CaptureState::Picking) {
        return false;
    }
    state_ = CaptureState::Idle;
    if (std::optional<Point> pointer = desktop_.pointerPosition()) {
        cursor_ = *pointer;
    }
    std::optional<TitledWindow> found = desktop_.titledWindowAtPointer();
    if (!found || grabClientArea(found->window) == Grab::Failed) {
        return false;
    }
    std::optional<Point> click = desktop_.screenToClient(window_, cursor_);
    if (!click) {
        return false;
    }
    click_ = *click;
    copyTerminated(utf8ToUtf16(found->title), title_);
    return true;
}

WindowPicker::Grab WindowPicker::grabClientArea(WindowId window) {
    if (window == kNoWindow) {
        return Grab::Failed;
    }
    if (window == lastGrabbed_) {
        return Grab::AlreadyHeld;
    }
    std::optional<Rect> area = desktop_.grabClientArea(window, picture_);
    if (!area) {
        // The failed copy may have overwritten part of the picture; whatever
        // was held before no longer counts.
        pictureRect_ = {};
        lastGrabbed_ = kNoWindow;
        return Grab::Failed;
    }
    pictureRect_ = *area;
    lastGrabbed_ = window;
    window_ = window;
    return Grab::Copied;
}

void WindowPicker::detect() {
    state_ = CaptureState::Detecting;
    if (hasPicture()) {
        // Clicks outside the picture (a border, or rows cut off a window
        // taller than the desktop) read nothing and give an empty region.
        result_ = detectRegion(picture_.data(), pictureRect_.width, pictureRect_.height, click_.x,
                               click_.y);
    }
    state_ = CaptureState::Found;
}

std::vector<uint32_t> WindowPicker::markedPicture() const {
    const size_t size =
        static_cast<size_t>(pictureRect_.width) * static_cast<size_t>(pictureRect_.height);
    std::vector<uint32_t> marked(picture_.begin(), picture_.begin() + static_cast<ptrdiff_t>(size));
    drawRegionMarks(marked, pictureRect_.width, pictureRect_.height, result_);
    return marked;
}

TextureIniRecord WindowPicker::record() const {
    TextureIniRecord record;
    record.title = title_;
    record.window = window_;
    record.x = result_.x;
    record.y = result_.y;
    record.width = result_.width;
    record.height = result_.height;
    return record;
}

}  // namespace kestrel
