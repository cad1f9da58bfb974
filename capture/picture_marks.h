#pragma once
// How the capture frame shows a picked picture: its place while picking,
// and the marks around the detected region.

#include <cstdint>
#include <span>

#include "shared/geometry.h"

namespace kestrel {

// Orange (red 0xFF, green 0x64, blue 0) as a device-order pixel word.
inline constexpr uint32_t kRegionFrameColour = 0x00FF6400;
inline constexpr uint32_t kDiagonalColour = 0x00000000;

// Where a picture of pictureWidth x pictureHeight is drawn in a frame of
// frameWidth x frameHeight: one to one when it fits, else scaled down by
// s = min(frameWidth / pictureWidth, frameHeight / pictureHeight) in single
// precision, both from the top-left corner.
Rect fitPicture(int32_t pictureWidth, int32_t pictureHeight, int32_t frameWidth,
                int32_t frameHeight);

// Draws the region's marks on a picture of width x height words: the two
// diagonals of the rectangle one pixel outside the region, then an orange
// frame on the ring of pixels just outside the region. Pixels that would lie
// outside the picture are left out; a picture smaller than width x height
// words is left alone.
void drawRegionMarks(std::span<uint32_t> picture, int32_t width, int32_t height,
                     const Rect& region);

}  // namespace kestrel
