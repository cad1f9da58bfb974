#pragma once
// A button that shows a picture at its own size from the top-left corner
// (a picture larger than the button is cropped), black without one.

#include <QAbstractButton>

#include "viewer/panel/frame_pixels.h"

namespace kestrel {

class BitmapFrame : public QAbstractButton {
    Q_OBJECT
public:
    explicit BitmapFrame(QWidget* parent = nullptr);

    // Shows width x height image words (red in the low byte); repaints.
    void setPicture(const uint32_t* pixels, int32_t width, int32_t height);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    FramePixels picture_;
};

}  // namespace kestrel
