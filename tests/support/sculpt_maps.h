#pragma once
// Small hand-made sculpt maps for the check's tests: each pixel's red, green
// and blue given by a function of its column and its row counted from the
// bottom (the way the grid counts rows).

#include <array>
#include <cstdint>
#include <functional>

#include "viewer/imaging/image_buffer.h"

namespace kestrel::test {

using Rgb = std::array<int, 3>;

inline ImageBuffer sculptMap(int32_t width, int32_t height,
                             const std::function<Rgb(int32_t column, int32_t row)>& colour) {
    ImageBuffer image;
    image.width = width;
    image.height = height;
    image.allocatePixels(width, height);
    for (int32_t row = 0; row < height; ++row) {
        for (int32_t column = 0; column < width; ++column) {
            const Rgb c = colour(column, row);
            image.pixels[static_cast<size_t>((height - 1 - row) * width + column)] =
                static_cast<uint32_t>(c[0] | c[1] << 8 | c[2] << 16);
        }
    }
    return image;
}

// The tilted plane x = 20 * column, y = 10 * row (channel units): a surface
// with no detail between any samples.
inline Rgb tiltedPlane(int32_t column, int32_t row) {
    return {20 * column, 10 * row, 128};
}

}  // namespace kestrel::test
