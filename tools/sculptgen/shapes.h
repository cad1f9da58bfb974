#pragma once
// Sculpt maps drawn from formulas: each pixel's red, green and blue hold the
// X, Y and Z of one surface point, as value / 256 - 0.5. Column u runs once
// around the shape (the right edge meets the left one), row v from the top
// pole (row 0) to the bottom pole, the way the viewer stitches a map into a
// closed surface, wound so that its triangles turn counter-clockwise seen
// from outside (the side the viewer draws).

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace kestrel::sculptgen {

struct Picture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;  // pixel words, rows top first
};

// "sphere", "torus", "cone", "mushroom", "egg" (any size) or "checker" (a
// texture of 8 x 8 squares); nothing for another name or a size below 1.
std::optional<Picture> makeShape(std::string_view shape, int32_t width, int32_t height);

// The pixel word of a point in the unit cube around the origin.
uint32_t encodePosition(double x, double y, double z);

}  // namespace kestrel::sculptgen
