#pragma once
// QuorvFrame: one of the four magnified views of a corner of the detected
// region, beside the picked picture.

#include <QString>
#include <QWidget>

#include "capture/corner_blocks.h"

namespace kestrel {

class WindowPicker;

class CornerPreview : public QWidget {
    Q_OBJECT

public:
    // `name` is "TL", "TR", "BL" or "BR" and chooses the corner.
    CornerPreview(const QString& name, QWidget* parent);

    // The picker whose picture is shown; nothing is drawn until it is set.
    void setSource(const WindowPicker* picker) { source_ = picker; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Corner corner_;
    const WindowPicker* source_ = nullptr;
};

}  // namespace kestrel
