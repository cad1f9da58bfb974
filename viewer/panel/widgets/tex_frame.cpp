#include "viewer/panel/widgets/tex_frame.h"

#include <QPainter>

#include "viewer/panel/widgets/frame_image.h"

namespace kestrel {

TEXFrame::TEXFrame(QWidget* parent) : QWidget(parent) {
    // Every paint covers the whole widget, so nothing is erased first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TEXFrame::setPicture(const uint32_t* pixels, int32_t width, int32_t height) {
    setFramePixels(pixels, picture_, width, height);
    update();
}

void TEXFrame::clearPicture() {
    picture_.clear();
    update();
}

void TEXFrame::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    if (picture_.empty()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    painter.drawImage(rect(), frameImage(picture_));
}

}  // namespace kestrel
