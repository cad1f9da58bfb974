/*
 * Draws the capture frame's marks through Canvas, whose put drops any point outside width x
 * height. fitPicture places a picture in a frame. drawRegionMarks paints two diagonals and then an
 * orange ring on the same buffer. Coordinates are 64-bit, so edges one pixel outside a region near
 * the 32-bit limits do not overflow.
 */
#include "capture/picture_marks.h"

#include <algorithm>
#include <cstdlib>

namespace kestrel {
namespace {

class Canvas {
public:
    Canvas(std::span<uint32_t> picture, int32_t width, int32_t height)
        : picture_(picture), width_(width), height_(height) {}

    // Dropping outside points lets callers pass ring edges at -1 or one past the last row or
    // column.
    void put(int64_t x, int64_t y, uint32_t colour) {
        if (x >= 0 && y >= 0 && x < width_ && y < height_) {
            picture_[static_cast<size_t>(y) * static_cast<size_t>(width_) +
                     static_cast<size_t>(x)] = colour;
        }
    }

    // A line from (x0, y0) towards (x1, y1), the end point left out.
    void line(int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t colour) {
        // Bresenham stepping: each step moves x, y or both by comparing twice the error with dy
        // (negative) and dx. From (0,0) to (2,1): dx 2, dy -1, error 1; (0,0) is put, error goes
        // to 0 then 2, and the point becomes (1,1); (1,1) is put, error goes to 1, and the point
        // becomes (2,1), where the loop stops.
        const int64_t dx = std::llabs(x1 - x0);
        const int64_t dy = -std::llabs(y1 - y0);
        const int64_t sx = x0 < x1 ? 1 : -1;
        const int64_t sy = y0 < y1 ? 1 : -1;
        int64_t error = dx + dy;
        while (x0 != x1 || y0 != y1) {
            put(x0, y0, colour);
            const int64_t twice = 2 * error;
            if (twice >= dy) {
                error += dy;
                x0 += sx;
            }
            if (twice <= dx) {
                error += dx;
                y0 += sy;
            }
        }
    }

private:
    std::span<uint32_t> picture_;
    int32_t width_;
    int32_t height_;
};

}  // namespace

Rect fitPicture(int32_t pictureWidth, int32_t pictureHeight, int32_t frameWidth,
                int32_t frameHeight) {
    if (pictureWidth <= 0 || pictureHeight <= 0) {
        return {};
    }
    if (frameWidth >= pictureWidth && frameHeight >= pictureHeight) {
        return {0, 0, pictureWidth, pictureHeight};
    }
    const float sx = static_cast<float>(frameWidth) / static_cast<float>(pictureWidth);
    const float sy = static_cast<float>(frameHeight) / static_cast<float>(pictureHeight);
    // The smaller ratio keeps both sides inside the frame, and the casts truncate. A 2000x1000
    // picture in a 1000x800 frame gives sx 0.5 and sy 0.8, so s is 0.5 and the result is 1000x500.
    const float s = sx < sy ? sx : sy;
    // A frame with a zero or negative side gives the empty rectangle.
    if (s <= 0.0f) {
        return {};
    }
    return {0, 0, static_cast<int32_t>(static_cast<float>(pictureWidth) * s),
            static_cast<int32_t>(static_cast<float>(pictureHeight) * s)};
}

void drawRegionMarks(std::span<uint32_t> picture, int32_t width, int32_t height,
                     const Rect& region) {
    if (width <= 0 || height <= 0 ||
        picture.size() < static_cast<size_t>(width) * static_cast<size_t>(height)) {
        return;
    }
    Canvas canvas(picture, width, height);
    // The marked rectangle reaches one pixel beyond the region on each side.
    const int64_t left = int64_t{region.x} - 1;
    const int64_t top = int64_t{region.y} - 1;
    const int64_t right = int64_t{region.x} + region.width + 1;
    const int64_t bottom = int64_t{region.y} + region.height + 1;
    // The diagonals are drawn first so that the frame, drawn after, wins on the pixels they share.
    // Each diagonal stops short of its far corner.
    canvas.line(left, top, right, bottom, kDiagonalColour);
    canvas.line(right, top, left, bottom, kDiagonalColour);
    // The loops are clamped to the picture, and put still drops a ring row or column that lies
    // outside. Region {0,0,3,2} gives left -1, top -1, right 4 and bottom 3: only row 2 and column
    // 3 are drawn.
    for (int64_t x = std::max<int64_t>(left, 0); x < std::min<int64_t>(right, width); ++x) {
        canvas.put(x, top, kRegionFrameColour);
        canvas.put(x, bottom - 1, kRegionFrameColour);
    }
    for (int64_t y = std::max<int64_t>(top, 0); y < std::min<int64_t>(bottom, height); ++y) {
        canvas.put(left, y, kRegionFrameColour);
        canvas.put(right - 1, y, kRegionFrameColour);
    }
}

}  // namespace kestrel
