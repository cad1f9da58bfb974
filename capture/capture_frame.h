#pragma once
// SCFrame: the capture dialog's big area. It shows the instructions, then
// the picture of the window under the pointer while the user picks, and
// finally the picked picture with the detected region marked. The picking
// itself is the WindowPicker's; the frame draws, holds the mouse and runs
// the timers.

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <array>

#include "capture/window_picker.h"
#include "platform/desktop/desktop_windows.h"

namespace kestrel {

class CornerPreview;

// The frame's two timers, with the ids they have always had.
inline constexpr int kPickTimerId = 1000;
inline constexpr int kPickIntervalMs = 100;
inline constexpr int kDetectTimerId = 1001;
inline constexpr int kDetectDelayMs = 1000;

class CaptureFrame : public QWidget {
    Q_OBJECT

public:
    // `desktop` must outlive the frame.
    CaptureFrame(DesktopWindows& desktop, QWidget* parent);

    const WindowPicker& picker() const { return picker_; }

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
    void stopTimer(QTimer& timer);

    WindowPicker picker_;
    QImage shownPicture_;   // the picture as drawn while picking
    QImage markedPicture_;  // a copy with the region's marks, drawn once found
    std::array<CornerPreview*, 4> corners_{};
    QTimer pickTimer_;
    QTimer detectTimer_;
    int timer_ = 0;  // id of the running timer, 0 for none
};

}  // namespace kestrel
