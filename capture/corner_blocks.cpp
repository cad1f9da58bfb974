/*
 * Helpers for the corner previews. They map a preview's name to a corner, find where a block sits
 * at that corner of the result rectangle, pick the corner quarter of the block to magnify, and
 * copy the block out of the picture, zero-filling whatever lies outside it.
 */
#include "capture/corner_blocks.h"

#include <algorithm>

namespace kestrel {

// Matching is exact and case-sensitive; any other name gives nullopt.
std::optional<Corner> cornerFromName(std::string_view name) {
    if (name == "TL") {
        return Corner::TopLeft;
    }
    if (name == "TR") {
        return Corner::TopRight;
    }
    if (name == "BL") {
        return Corner::BottomLeft;
    }
    if (name == "BR") {
        return Corner::BottomRight;
    }
    return std::nullopt;
}

// For example, result {10, 20, 300, 200} with a 100 x 50 block gives (210, 170) for BottomRight
// and (10, 20) for TopLeft.
Point cornerBlockOrigin(Corner corner, const Rect& result, int32_t blockWidth,
                        int32_t blockHeight) {
    const bool right = corner == Corner::TopRight || corner == Corner::BottomRight;
    const bool bottom = corner == Corner::BottomLeft || corner == Corner::BottomRight;
    return {right ? result.x + result.width - blockWidth : result.x,
            bottom ? result.y + result.height - blockHeight : result.y};
}

Rect magnifiedQuarter(Corner corner, int32_t blockWidth, int32_t blockHeight) {
    const bool right = corner == Corner::TopRight || corner == Corner::BottomRight;
    const bool bottom = corner == Corner::BottomLeft || corner == Corner::BottomRight;
    // Integer division makes the quarters uneven for sizes not divisible by 4. For example, a
    // block 10 wide gives columns 0 to 2 (width 2) on the left and columns 7 to 10 (width 3) on
    // the right.
    const int32_t x0 = right ? blockWidth * 3 / 4 : 0;
    const int32_t x1 = right ? blockWidth : blockWidth / 4;
    const int32_t y0 = bottom ? blockHeight * 3 / 4 : 0;
    const int32_t y1 = bottom ? blockHeight : blockHeight / 4;
    return {x0, y0, x1 - x0, y1 - y0};
}

std::vector<uint32_t> copyBlock(std::span<const uint32_t> picture, int32_t pictureWidth,
                                int32_t pictureHeight, Point origin, int32_t blockWidth,
                                int32_t blockHeight) {
    // A block with no area gives an empty vector rather than a zero-filled one.
    if (blockWidth <= 0 || blockHeight <= 0) {
        return {};
    }
    const auto width = static_cast<size_t>(blockWidth);
    std::vector<uint32_t> block(width * static_cast<size_t>(blockHeight), 0);
    // With a bad picture size or a span shorter than width x height, the block comes back all
    // zeros.
    if (pictureWidth <= 0 || pictureHeight <= 0 ||
        picture.size() < static_cast<size_t>(pictureWidth) * static_cast<size_t>(pictureHeight)) {
        return block;
    }
    // The columns of the block that fall inside the picture.
    const int64_t firstX = std::max<int64_t>(0, -int64_t{origin.x});
    const int64_t endX = std::min<int64_t>(blockWidth, int64_t{pictureWidth} - origin.x);
    // Rows above or below the picture are skipped and stay zero; if no columns overlap, the loop
    // does not run at all.
    for (int32_t row = 0; row < blockHeight && firstX < endX; ++row) {
        const int64_t y = int64_t{origin.y} + row;
        if (y < 0 || y >= pictureHeight) {
            continue;
        }
        // origin.x + firstX is the first picture column inside the picture, and it is never
        // negative.
        const size_t source = static_cast<size_t>(y) * static_cast<size_t>(pictureWidth) +
                              static_cast<size_t>(origin.x + firstX);
        std::copy_n(picture.begin() + static_cast<ptrdiff_t>(source), endX - firstX,
                    block.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(row) * width +
                                                           static_cast<size_t>(firstX)));
    }
    return block;
}

}  // namespace kestrel
