/*
 * Paints a magnified corner of the detected region. Each paint copies a block the size of the
 * widget out of the picker's picture, placed so its chosen corner meets the region's corner. It
 * then stretches that block's corner quarter over the whole widget.
 */
#include "capture/corner_preview.h"

#include <QPainter>

#include "capture/device_image.h"
#include "capture/window_picker.h"

namespace kestrel {

CornerPreview::CornerPreview(const QString& name, QWidget* parent)
    : QWidget(parent), corner_(cornerFromName(name.toStdString()).value_or(Corner::TopLeft)) {
    setObjectName(QStringLiteral("QuorvFrame"));
    setWindowTitle(name);
    setAccessibleName(name);
    setAttribute(Qt::WA_OpaquePaintEvent);  // paints by itself; nothing is erased first
}

void CornerPreview::paintEvent(QPaintEvent*) {
    if (source_ == nullptr || source_->state() != CaptureState::Found || !source_->hasPicture()) {
        return;
    }
    const int32_t w = width();
    const int32_t h = height();
    const Point origin = cornerBlockOrigin(corner_, source_->result(), w, h);
    // The buffer's row stride is the grabbed width, so pictureRect's size, not its screen
    // position, is what describes the buffer.
    const Rect& area = source_->pictureRect();
    const QImage block =
        deviceImage(copyBlock(source_->picture(), area.width, area.height, origin, w, h), w, h);
    const Rect quarter = magnifiedQuarter(corner_, w, h);
    if (block.isNull() || quarter.width <= 0 || quarter.height <= 0) {
        return;
    }
    QPainter painter(this);
    painter.drawImage(rect(), block, QRect(quarter.x, quarter.y, quarter.width, quarter.height));
}

}  // namespace kestrel
