#pragma once
// The texture preview: the selected mesh's texture stretched over the
// whole widget (the aspect ratio is not kept), black without one.

#include <QWidget>

#include "viewer/panel/frame_pixels.h"

namespace kestrel {

class TEXFrame : public QWidget {
    Q_OBJECT
public:
    explicit TEXFrame(QWidget* parent = nullptr);

    // Shows width x height image words (red in the low byte); repaints.
    void setPicture(const uint32_t* pixels, int32_t width, int32_t height);
    // Shows black; repaints.
    void clearPicture();
    const FramePixels& picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    FramePixels picture_;
};

}  // namespace kestrel
