#pragma once
// Growing a rectangle of one colour around a clicked pixel of a grabbed
// window picture.

#include <cstdint>

namespace kestrel {

// left, top inclusive; right, bottom exclusive.
struct RegionRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// Grows the rectangle around (clickX, clickY) in 1024 rounds of up, down,
// left and right steps; a step survives while every pixel of the grown
// rectangle equals the clicked pixel's full 32-bit word. `picture` holds
// width x height words, row after row (width is the stride). A click outside
// the picture (or an empty picture) reads nothing and yields the empty
// rectangle at the click.
RegionRect detectRegion(const uint32_t* picture, int32_t width, int32_t height, int32_t clickX,
                        int32_t clickY);

}  // namespace kestrel
