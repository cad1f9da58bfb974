#pragma once
// What the capture frame does apart from drawing: following the titled
// window under the pointer while the user picks, copying its client area,
// converting the click into that window's client coordinates and growing
// the one-colour region around it. Driven by the frame's events and timer
// ticks; talks to the desktop only through DesktopWindows.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/desktop/desktop_windows.h"
#include "shared/geometry.h"
#include "shared/texture_ini.h"

namespace kestrel {

enum class CaptureState { Idle = 0, Picking = 1, Detecting = 2, Found = 3 };

// The region reported before any detection has run.
inline constexpr Rect kInitialResult{0, 0, 512, 512};

class WindowPicker {
public:
    // `desktop` must outlive the picker.
    explicit WindowPicker(DesktopWindows& desktop);

    CaptureState state() const { return state_; }

    // From Idle or Found: renews the picture (zero-filled, room for the
    // whole desktop) and starts picking; false, changing nothing, in any
    // other state.
    bool start();

    // A pick-timer tick: copies the client area of the titled window under
    // the pointer unless it is the window copied last. True when the picture
    // now holds a new copy. Does nothing outside Picking.
    bool pickTick();

    // The pointer moved to `screen` while picking.
    void pointerMoved(Point screen);

    // The button was released: picking ends (state Idle) and the titled
    // window under the pointer is taken, with the click in its client
    // coordinates and its title. True when a window was picked; false when
    // not picking, or when no titled window is there or it vanished.
    bool finishPick();

    // The detect-timer tick: grows the region around the click (when a
    // picture exists) and ends in Found.
    void detect();

    // The picture in device order: pictureRect().width words per row, the
    // buffer itself has room for the whole desktop.
    bool hasPicture() const { return !picture_.empty(); }
    std::span<const uint32_t> picture() const { return picture_; }
    // The grabbed client area in screen coordinates; its size is the
    // picture's.
    const Rect& pictureRect() const { return pictureRect_; }
    // A copy of the picture with the detected region's marks drawn on it.
    std::vector<uint32_t> markedPicture() const;

    WindowId window() const { return window_; }
    const std::array<char16_t, 256>& title() const { return title_; }
    Point click() const { return click_; }
    // The detected region in client coordinates of window(); kInitialResult
    // before any detection.
    const Rect& result() const { return result_; }
    // What "O K" writes.
    TextureIniRecord record() const;

private:
    enum class Grab { Failed, AlreadyHeld, Copied };
    // Copies the window's client area into the picture unless it is the
    // window copied last.
    Grab grabClientArea(WindowId window);

    DesktopWindows& desktop_;
    CaptureState state_ = CaptureState::Idle;
    std::vector<uint32_t> picture_;
    Rect pictureRect_;
    WindowId window_ = kNoWindow;
    WindowId lastGrabbed_ = kNoWindow;
    std::array<char16_t, 256> title_{};
    Point cursor_;
    Point click_;
    Rect result_ = kInitialResult;
};

}  // namespace kestrel
