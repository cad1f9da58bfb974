#pragma once
// Device-order pixel words (blue in the low byte, top byte 0) as a QImage
// for drawing.

#include <QImage>

#include <cstdint>
#include <span>

namespace kestrel {

// A copy of width x height words (row stride width) as an opaque RGB32 image.
QImage deviceImage(std::span<const uint32_t> words, int32_t width, int32_t height);

}  // namespace kestrel
