#include "capture/capture_frame.h"

#include <QFont>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "capture/corner_preview.h"
#include "capture/device_image.h"
#include "shared/utf16.h"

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
constexpr int kInstructionsTop = 20;
constexpr int kInstructionsLineStep = 20;
const QColor kInstructionsBackground(0xDC, 0xDC, 0xDC);
const QColor kPickingBackground(0xC8, 0xC8, 0xC8);

}  // namespace

CaptureFrame::CaptureFrame(X11Display& display, QWidget* parent)
    : QWidget(parent), display_(display), grabber_(display) {
    setObjectName(QStringLiteral("SCFrame"));
    setAttribute(Qt::WA_OpaquePaintEvent);  // paints by itself; nothing is erased first
    setMouseTracking(true);
    pickTimer_.setInterval(kPickIntervalMs);
    detectTimer_.setInterval(kDetectDelayMs);
    detectTimer_.setSingleShot(true);
    connect(&pickTimer_, &QTimer::timeout, this, &CaptureFrame::onPickTimer);
    connect(&detectTimer_, &QTimer::timeout, this, &CaptureFrame::onDetectTimer);
}

void CaptureFrame::startPicking() {
    if (state_ != CaptureState::Idle && state_ != CaptureState::Found) {
        return;
    }
    const Size desktop = display_.screenSize();
    picture_.assign(static_cast<size_t>(desktop.width) * static_cast<size_t>(desktop.height), 0);
    // The renewed picture holds no window yet, so hovering the window copied
    // in an earlier pick must copy it again.
    pictureRect_ = {};
    lastGrabbed_ = kNoWindow;
    shownPicture_ = QImage();
    markedPicture_ = QImage();
    state_ = CaptureState::Picking;
    // Holding the mouse brings the button release over a foreign window here.
    grabMouse();
    timer_ = kPickTimerId;
    pickTimer_.start();
}

void CaptureFrame::onPickTimer() {
    if (state_ != CaptureState::Picking || timer_ != kPickTimerId) {
        return;
    }
    if (std::optional<TitledWindow> found = titledWindowAtPointer(display_)) {
        grabClientArea(found->window);
        update();
    }
}

bool CaptureFrame::grabClientArea(WindowId window) {
    if (window == kNoWindow) {
        return false;
    }
    if (window == lastGrabbed_) {
        return true;
    }
    std::optional<Rect> area = grabber_.grabClientArea(window, picture_);
    if (!area) {
        // The failed copy may have overwritten part of the picture; whatever
        // was held before no longer counts.
        pictureRect_ = {};
        lastGrabbed_ = kNoWindow;
        return false;
    }
    pictureRect_ = *area;
    shownPicture_ = deviceImage(picture_, pictureRect_.width, pictureRect_.height);
    lastGrabbed_ = window;
    window_ = window;
    return true;
}

void CaptureFrame::mouseMoveEvent(QMouseEvent* event) {
    if (state_ != CaptureState::Picking) {
        return;
    }
    const QPoint global = event->globalPosition().toPoint();
    cursor_ = {global.x(), global.y()};
    update();
}

void CaptureFrame::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || state_ != CaptureState::Picking) {
        return;
    }
    stopTimer(pickTimer_);
    releaseMouse();
    state_ = CaptureState::Idle;
    finishPick();
}

// A pick over a point without a titled window, or over one that vanishes
// meanwhile, leaves the tool idle; the user can press "Capture" again.
void CaptureFrame::finishPick() {
    if (std::optional<Point> pointer = pointerPosition(display_)) {
        cursor_ = *pointer;
    }
    std::optional<TitledWindow> found = titledWindowAtPointer(display_);
    if (!found || !grabClientArea(found->window)) {
        return;
    }
    std::optional<Point> click = screenToClient(display_, window_, cursor_);
    if (!click) {
        return;
    }
    click_ = *click;
    copyTerminated(utf8ToUtf16(found->title), title_);
    emit picked();
    timer_ = kDetectTimerId;
    detectTimer_.start();
}

void CaptureFrame::onDetectTimer() {
    stopTimer(detectTimer_);
    state_ = CaptureState::Detecting;
    if (hasPicture()) {
        // Clicks outside the picture (a border, or rows cut off a window
        // taller than the desktop) read nothing and give an empty region.
        region_ = detectRegion(picture_.data(), pictureRect_.width, pictureRect_.height, click_.x,
                               click_.y);
        result_ = regionResult(region_);
        std::vector<uint32_t> marked(
            picture_.begin(),
            picture_.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(pictureRect_.width) *
                                                      static_cast<size_t>(pictureRect_.height)));
        drawRegionMarks(marked, pictureRect_.width, pictureRect_.height, region_);
        markedPicture_ = deviceImage(marked, pictureRect_.width, pictureRect_.height);
    }
    state_ = CaptureState::Found;
    for (CornerPreview* corner : corners_) {
        if (corner != nullptr) {
            corner->setSource(this);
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
    if (!hasPicture()) {
        painter.fillRect(rect(), kInstructionsBackground);
        QFont font(QStringLiteral("MS UI Gothic"));
        // Tenths of a point: half the frame's height.
        font.setPointSizeF(std::max(1, height() / 2) / 10.0);
        painter.setFont(font);
        painter.setPen(Qt::black);
        int y = kInstructionsTop;
        for (const char* line : kInstructions) {
            painter.drawText(QRect(0, y, width(), kInstructionsLineStep),
                             Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip,
                             QString::fromLatin1(line));
            y += kInstructionsLineStep;
        }
        return;
    }
    if (state_ == CaptureState::Picking) {
        painter.fillRect(rect(), kPickingBackground);
        if (!shownPicture_.isNull()) {
            const Rect target =
                fitPicture(shownPicture_.width(), shownPicture_.height(), width(), height());
            painter.drawImage(QRect(target.x, target.y, target.width, target.height),
                              shownPicture_);
        }
    } else if (state_ == CaptureState::Found) {
        // Beyond a small picture the frame shows the picking background
        // rather than whatever the enlarged window held before.
        painter.fillRect(rect(), kPickingBackground);
        if (!markedPicture_.isNull()) {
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
