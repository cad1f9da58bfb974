#pragma once
// QuorvFrame: one of the four magnified views of a corner of the detected
// region, beside the picked picture.

#include <QString>
#include <QWidget>

#include "capture/corner_blocks.h"

namespace kestrel {

class CaptureFrame;

class CornerPreview : public QWidget {
    Q_OBJECT

public:
    // `name` is "TL", "TR", "BL" or "BR" and chooses the corner.
    CornerPreview(const QString& name, QWidget* parent);

    // The frame whose picture is shown; nothing is drawn until it is set.
    void setSource(const CaptureFrame* frame) { source_ = frame; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Corner corner_;
    const CaptureFrame* source_ = nullptr;
};

}  // namespace kestrel
