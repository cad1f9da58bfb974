#include "capture/detect_region.h"

#include <cstddef>

namespace kestrel {
namespace {

constexpr int kRounds = 1024;

// The growing rectangle by its edges: left, top inclusive; right, bottom
// exclusive.
struct Edges {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    friend bool operator==(const Edges&, const Edges&) = default;

    Rect rect() const { return {left, top, right - left, bottom - top}; }
};

}  // namespace

// Each step of the growth adds one row or column and keeps it only when the
// whole grown rectangle still has the clicked colour. A rectangle with rows
// and columns exists only after a step whose full check passed, so it is
// always uniform; the grown rectangle is uniform exactly when the added line
// is. While the rectangle has no columns (or no rows) the added line is
// empty too: the step passes unchecked, just as the full check of an empty
// rectangle does, and the first column added later is checked over all rows
// gathered so far. That gives the result of re-checking the whole rectangle
// at every step, at the cost of one line per step.
Rect detectRegion(const uint32_t* picture, int32_t width, int32_t height, int32_t clickX,
                  int32_t clickY) {
    Edges r{clickX, clickY, clickX, clickY};
    if (picture == nullptr || width <= 0 || height <= 0 || clickX < 0 || clickY < 0 ||
        clickX >= width || clickY >= height) {
        return r.rect();
    }
    const size_t stride = static_cast<size_t>(width);
    const uint32_t value =
        picture[static_cast<size_t>(clickY) * stride + static_cast<size_t>(clickX)];
    auto rowMatches = [&](int32_t y, int32_t x0, int32_t x1) {
        const uint32_t* row = picture + static_cast<size_t>(y) * stride;
        for (int32_t x = x0; x < x1; ++x) {
            if (row[x] != value) {
                return false;
            }
        }
        return true;
    };
    auto columnMatches = [&](int32_t x, int32_t y0, int32_t y1) {
        const uint32_t* at = picture + static_cast<size_t>(y0) * stride + static_cast<size_t>(x);
        for (int32_t y = y0; y < y1; ++y, at += stride) {
            if (*at != value) {
                return false;
            }
        }
        return true;
    };

    bool up = true;
    bool down = true;
    bool left = true;
    bool right = true;
    for (int round = 0; round < kRounds; ++round) {
        const Edges before = r;
        if (up && r.top > 0) {
            if (rowMatches(r.top - 1, r.left, r.right)) {
                --r.top;
            } else {
                up = false;
            }
        }
        if (down && r.bottom < height) {
            if (rowMatches(r.bottom, r.left, r.right)) {
                ++r.bottom;
            } else {
                down = false;
            }
        }
        if (left && r.left > 0) {
            if (columnMatches(r.left - 1, r.top, r.bottom)) {
                --r.left;
            } else {
                left = false;
            }
        }
        if (right && r.right < width) {
            if (columnMatches(r.right, r.top, r.bottom)) {
                ++r.right;
            } else {
                right = false;
            }
        }
        // A round that grew nothing leaves every later round nothing to do.
        if (r == before) {
            break;
        }
    }
    return r.rect();
}

}  // namespace kestrel
