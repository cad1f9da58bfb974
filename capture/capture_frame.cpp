/*
 * A widget with three states: with no picture it shows fixed instructions; while Picking it shows
 * the window under the pointer, refreshed by a 100 ms repeating timer; once Found it shows the
 * marked picture and repaints the corner previews. startPicking grabs the mouse and starts the
 * pick timer. A left-button release stops that timer, releases the mouse, calls finishPick, emits
 * `picked` and starts a single-shot 1000 ms detect timer. When that timer fires it runs detection
 * and hands the picker to the previews. `timer_` records which timer is running, so a tick
 * arriving after stopTimer is ignored.
 */
#include "capture/capture_frame.h"

#include <QFont>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "capture/corner_preview.h"
#include "capture/device_image.h"
#include "capture/picture_marks.h"

namespace kestrel {
namespace {

// The instructions exactly as the tool has always shown them, typos included.
constexpr std::array<const char*, 6> kInstructions = {
    " 1. Start gparhics software.(Paint,PhotoShop,etc.",
    "    Create new W:512 x H:512 White paper image.",
    " 2. Push [Capture] button.",
    " 3. Click on the 512 x 512 White paper image.",
    " 4. Push the [OK] button if the range is detected.",
    "    The capture image is reflected in the texture.",
};
// Instruction lines begin 20 px from the top, each in its own 20 px band.
constexpr int kInstructionsTop = 20;
constexpr int kInstructionsLineStep = 20;
const QColor kInstructionsBackground(0xDC, 0xDC, 0xDC);
const QColor kPickingBackground(0xC8, 0xC8, 0xC8);

}  // namespace

CaptureFrame::CaptureFrame(DesktopWindows& desktop, QWidget* parent)
    : QWidget(parent), picker_(desktop) {
    setObjectName(QStringLiteral("SCFrame"));
    setAccessibleName(QStringLiteral("Capture Frame"));
    setAttribute(Qt::WA_OpaquePaintEvent);  // paints by itself; nothing is erased first
    setMouseTracking(true);
    pickTimer_.setInterval(kPickIntervalMs);
    detectTimer_.setInterval(kDetectDelayMs);
    detectTimer_.setSingleShot(true);
    connect(&pickTimer_, &QTimer::timeout, this, &CaptureFrame::onPickTimer);
    connect(&detectTimer_, &QTimer::timeout, this, &CaptureFrame::onDetectTimer);
}

void CaptureFrame::startPicking() {
    // If the picker cannot start, nothing changes: there is no grab and no timer.
    if (!picker_.start()) {
        return;
    }
    // Both pictures are cleared so nothing from an earlier pick is drawn.
    shownPicture_ = QImage();
    markedPicture_ = QImage();
    // Holding the mouse brings the button release over a foreign window here.
    grabMouse();
    timer_ = kPickTimerId;
    pickTimer_.start();
}

void CaptureFrame::onPickTimer() {
    // Ignores ticks after stopTimer has reset `timer_`, and ticks where pickTick reports no new
    // picture.
    if (timer_ != kPickTimerId || !picker_.pickTick()) {
        return;
    }
    const Rect& area = picker_.pictureRect();
    shownPicture_ = deviceImage(picker_.picture(), area.width, area.height);
    update();
}

void CaptureFrame::mouseMoveEvent(QMouseEvent* event) {
    if (picker_.state() != CaptureState::Picking) {
        return;
    }
    // Global coordinates are used because the pointer is over other windows while the mouse is
    // grabbed.
    const QPoint global = event->globalPosition().toPoint();
    picker_.pointerMoved({global.x(), global.y()});
    update();
}

void CaptureFrame::mouseReleaseEvent(QMouseEvent* event) {
    // Only a left release ends picking; other buttons leave it running.
    if (event->button() != Qt::LeftButton || picker_.state() != CaptureState::Picking) {
        return;
    }
    // The timer and the grab end whatever finishPick returns.
    stopTimer(pickTimer_);
    releaseMouse();
    if (!picker_.finishPick()) {
        return;
    }
    // `picked` lets the dialog enlarge to the whole desktop first; detection follows
    // kDetectDelayMs later.
    emit picked();
    timer_ = kDetectTimerId;
    detectTimer_.start();
}

void CaptureFrame::onDetectTimer() {
    // The timer is single-shot and has already stopped; stopTimer is called to reset `timer_` to
    // 0.
    stopTimer(detectTimer_);
    picker_.detect();
    if (picker_.hasPicture()) {
        const Rect& area = picker_.pictureRect();
        markedPicture_ = deviceImage(picker_.markedPicture(), area.width, area.height);
    }
    // Previews are null until setCorners has run, so null entries are skipped.
    for (CornerPreview* corner : corners_) {
        if (corner != nullptr) {
            corner->setSource(&picker_);
        }
    }
    update();
}

void CaptureFrame::stopTimer(QTimer& timer) {
    timer.stop();
    timer_ = 0;
}

void CaptureFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!picker_.hasPicture()) {
        painter.fillRect(rect(), kInstructionsBackground);
        QFont font(QStringLiteral("MS UI Gothic"));
        // Tenths of a point: half the frame's height.
        font.setPointSizeF(std::max(1, height() / 2) / 10.0);
        painter.setFont(font);
        painter.setPen(Qt::black);
        int y = kInstructionsTop;
        for (const char* line : kInstructions) {
            // TextDontClip lets text larger than its 20 px band spill past it instead of being
            // cut.
            painter.drawText(QRect(0, y, width(), kInstructionsLineStep),
                             Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip,
                             QString::fromLatin1(line));
            y += kInstructionsLineStep;
        }
        return;
    }
    if (picker_.state() == CaptureState::Picking) {
        painter.fillRect(rect(), kPickingBackground);
        if (!shownPicture_.isNull()) {
            // The picture is drawn into the rectangle fitPicture computes for the frame's current
            // size.
            const Rect target =
                fitPicture(shownPicture_.width(), shownPicture_.height(), width(), height());
            painter.drawImage(QRect(target.x, target.y, target.width, target.height),
                              shownPicture_);
        }
    } else if (picker_.state() == CaptureState::Found) {
        // Beyond a small picture the frame shows the picking background
        // rather than whatever the enlarged window held before.
        painter.fillRect(rect(), kPickingBackground);
        if (!markedPicture_.isNull()) {
            // The marked picture is drawn unscaled at the frame's top-left corner.
            painter.drawImage(QPoint(0, 0), markedPicture_);
        }
        for (CornerPreview* corner : corners_) {
            if (corner != nullptr) {
                corner->update();
            }
        }
    }
}

}  // namespace kestrel
