#pragma once
// A preview frame's device-order words as an image Qt can draw.

#include <QImage>

#include "viewer/panel/frame_pixels.h"

namespace kestrel {

// An opaque copy of the frame's picture; a null image when it has none.
QImage frameImage(const FramePixels& frame);

}  // namespace kestrel
