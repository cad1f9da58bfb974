/*
 * Paints a section title bar entirely by itself, so the widget is marked opaque and nothing is
 * erased before each paint.
 */
#include "viewer/panel/widgets/static_frame.h"

#include <QPainter>

#include <utility>

namespace kestrel {

StaticFrame::StaticFrame(QString text, QWidget* parent) : QWidget(parent), text_(std::move(text)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void StaticFrame::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgb(kSectionBarColour));
    QFont font(QStringLiteral("MS UI Gothic"));
    // A bar 20 pixels high gets 14-point text.
    font.setPointSizeF(height() * 0.7);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text_);
}

}  // namespace kestrel
