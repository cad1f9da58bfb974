#pragma once
// What a corner preview shows: a block of the picked picture whose corner
// lies on the same corner of the detected region, of which one quarter is
// magnified four times.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "shared/geometry.h"

namespace kestrel {

enum class Corner { TopLeft, TopRight, BottomLeft, BottomRight };

// "TL", "TR", "BL" or "BR"; nullopt for anything else.
std::optional<Corner> cornerFromName(std::string_view name);

// Top-left of the blockWidth x blockHeight block whose `corner` coincides
// with that corner of `result` (x, y, width, height).
Point cornerBlockOrigin(Corner corner, const Rect& result, int32_t blockWidth, int32_t blockHeight);

// The quarter of the block (in block coordinates) that lies at `corner`.
Rect magnifiedQuarter(Corner corner, int32_t blockWidth, int32_t blockHeight);

// blockWidth x blockHeight words of a picture of pictureWidth x
// pictureHeight starting at `origin`; what lies outside the picture is black.
std::vector<uint32_t> copyBlock(std::span<const uint32_t> picture, int32_t pictureWidth,
                                int32_t pictureHeight, Point origin, int32_t blockWidth,
                                int32_t blockHeight);

}  // namespace kestrel
