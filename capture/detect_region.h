#pragma once
// Growing a rectangle of one colour around a clicked pixel of a grabbed
// window picture.

#include <cstdint>

#include "shared/geometry.h"

namespace kestrel {

// Grows the rectangle around (clickX, clickY) in 1024 rounds of up, down,
// left and right steps; a step survives while every pixel of the grown
// rectangle equals the clicked pixel's full 32-bit word. `picture` holds
// width x height words, row after row (width is the stride). A click outside
// the picture (or an empty picture) reads nothing and yields the empty
// rectangle at the click. The result may have zero width or height.
Rect detectRegion(const uint32_t* picture, int32_t width, int32_t height, int32_t clickX,
                  int32_t clickY);

}  // namespace kestrel
