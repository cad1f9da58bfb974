/*
 * A button that keeps its own copy of a picture and paints it unscaled from the top-left corner
 * over a black fill; setPicture replaces the copy and schedules a repaint.
 */
#include "viewer/panel/widgets/bitmap_frame.h"

#include <QPainter>

#include "viewer/panel/widgets/frame_image.h"

namespace kestrel {

BitmapFrame::BitmapFrame(QWidget* parent) : QAbstractButton(parent) {
    // paintEvent fills the whole rectangle, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void BitmapFrame::setPicture(const uint32_t* pixels, int32_t width, int32_t height) {
    setFramePixels(pixels, picture_, width, height);
    update();
}

void BitmapFrame::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (!picture_.empty()) {
        painter.drawImage(QPoint(0, 0), frameImage(picture_));
    }
}

}  // namespace kestrel
