#pragma once
// SCFrame: the capture dialog's big area. It shows the instructions, then
// the picture of the window under the pointer while the user picks, and
// finally the picked picture with the detected region marked.

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "capture/detect_region.h"
#include "capture/picture_marks.h"
#include "platform/x11/x11_window_grabber.h"
#include "platform/x11/x11_windows.h"
#include "shared/geometry.h"

namespace kestrel {

class CornerPreview;

enum class CaptureState { Idle = 0, Picking = 1, Detecting = 2, Found = 3 };

// The frame's two timers, with the ids they have always had.
inline constexpr int kPickTimerId = 1000;
inline constexpr int kPickIntervalMs = 100;
inline constexpr int kDetectTimerId = 1001;
inline constexpr int kDetectDelayMs = 1000;

class CaptureFrame : public QWidget {
    Q_OBJECT

public:
    CaptureFrame(X11Display& display, QWidget* parent);

    CaptureState state() const { return state_; }
    // The picked picture in device order: pictureWidth() words per row.
    bool hasPicture() const { return !picture_.empty(); }
    std::span<const uint32_t> picture() const { return picture_; }
    int32_t pictureWidth() const { return pictureRect_.width; }
    int32_t pictureHeight() const { return pictureRect_.height; }

    // What "O K" writes.
    const std::array<char16_t, 256>& title() const { return title_; }
    WindowId window() const { return window_; }
    const Rect& result() const { return result_; }

    void setCorners(const std::array<CornerPreview*, 4>& corners) { corners_ = corners; }
    // Starts following the window under the pointer (from Idle or Found).
    void startPicking();

signals:
    // A window was picked; the dialog shows it over the whole desktop.
    void picked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void onPickTimer();
    void onDetectTimer();
    void finishPick();
    // Copies the window's client area into the picture unless it is the
    // window copied last; false when the window could not be read.
    bool grabClientArea(WindowId window);
    void stopTimer(QTimer& timer);

    X11Display& display_;
    X11WindowGrabber grabber_;
    CaptureState state_ = CaptureState::Idle;
    std::vector<uint32_t> picture_;  // room for the whole desktop once picking started
    Rect pictureRect_;
    QImage shownPicture_;   // the picture as drawn while picking
    QImage markedPicture_;  // a copy with the region's marks, drawn once found
    WindowId window_ = kNoWindow;
    WindowId lastGrabbed_ = kNoWindow;
    std::array<char16_t, 256> title_{};
    Point cursor_;
    Point click_;
    RegionRect region_;
    Rect result_ = kInitialResult;
    std::array<CornerPreview*, 4> corners_{};
    QTimer pickTimer_;
    QTimer detectTimer_;
    int timer_ = 0;  // id of the running timer, 0 for none
};

}  // namespace kestrel
