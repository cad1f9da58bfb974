/*
 * Grows a rectangle from the clicked pixel one edge at a time, keeping each one-pixel step only if
 * every pixel of the whole grown rectangle still equals the clicked pixel's value. The rectangle
 * is half-open: right and bottom are exclusive, so it starts with zero width and height at the
 * click. Each round tries top, bottom, left and right in that order. An edge that fails once is
 * never tried again.
 */
#pragma once
// Region growth done step by step the slow way: every step re-checks every
// pixel of the grown rectangle. The reference the fast detectRegion is
// compared with (tests) and timed against (bench).

#include <cstddef>
#include <cstdint>

#include "capture/detect_region.h"

namespace kestrel::test {

inline Rect detectRegionLiteral(const uint32_t* picture, int32_t width, int32_t height,
                                int32_t clickX, int32_t clickY) {
    struct {
        int32_t left, top, right, bottom;
    } r{clickX, clickY, clickX, clickY};
    auto result = [&] { return Rect{r.left, r.top, r.right - r.left, r.bottom - r.top}; };
    // A null picture, an empty size or a click outside the picture returns the zero-size rectangle
    // at the click. For example, a click at (5, 7) gives {5, 7, 0, 0}.
    if (picture == nullptr || width <= 0 || height <= 0 || clickX < 0 || clickY < 0 ||
        clickX >= width || clickY >= height) {
        return result();
    }
    auto at = [&](int32_t x, int32_t y) {
        return picture[static_cast<size_t>(y) * static_cast<size_t>(width) +
                       static_cast<size_t>(x)];
    };
    const uint32_t value = at(clickX, clickY);
    auto uniform = [&] {
        for (int32_t y = r.top; y < r.bottom; ++y) {
            for (int32_t x = r.left; x < r.right; ++x) {
                if (at(x, y) != value) {
                    return false;
                }
            }
        }
        return true;
    };
    bool up = true;
    bool down = true;
    bool left = true;
    bool right = true;
    // Each round moves every still-active edge by at most one pixel, so no edge ends more than
    // 1024 pixels from the click.
    for (int round = 0; round < 1024; ++round) {
        if (up && r.top > 0) {
            --r.top;
            // The failed step is undone, so the rectangle returned was uniform when last checked.
            if (!uniform()) {
                ++r.top;
                up = false;
            }
        }
        if (down && r.bottom < height) {
            ++r.bottom;
            if (!uniform()) {
                --r.bottom;
                down = false;
            }
        }
        if (left && r.left > 0) {
            --r.left;
            if (!uniform()) {
                ++r.left;
                left = false;
            }
        }
        if (right && r.right < width) {
            ++r.right;
            if (!uniform()) {
                --r.right;
                right = false;
            }
        }
    }
    return result();
}

}  // namespace kestrel::test
