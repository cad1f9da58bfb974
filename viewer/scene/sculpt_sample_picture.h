#pragma once
// A picture of what a sculpt mesh is made of: the map enlarged (nearest
// neighbour), each pixel a level samples marked with a square in that
// level's colour, nested 33 > 17 > 9, and the pixels that meet at a seam or
// gather at a pole outlined. Its sides stay within kSamplePictureMaxSide
// whatever the map's size.

#include <cstdint>
#include <vector>

#include "viewer/imaging/image_buffer.h"
#include "viewer/scene/sculpt_check.h"

namespace kestrel {

inline constexpr int32_t kSamplePictureMaxSide = 1024;
// Small maps grow by at most this factor, and a picture side below
// kSamplePictureMinSide grows to it where the factor allows.
inline constexpr int32_t kSamplePictureMaxFactor = 32;
inline constexpr int32_t kSamplePictureMinSide = 64;

// Pixel words (red in bits 0-7) of the marks. A level's square has this
// half size around its pixel's centre: 3 for 33, 2 for 17, 1 for 9, drawn
// in that order over a black frame of half size 4.
inline constexpr uint32_t kLevelMarkColours[3] = {0x3030FFu, 0x00DCFFu, 0xFFC800u};
inline constexpr int32_t kLevelMarkHalfSides[3] = {3, 2, 1};
inline constexpr int32_t kMarkFrameHalfSide = 4;
inline constexpr uint32_t kMarkFrameColour = 0x000000u;
inline constexpr uint32_t kSeamOutlineColour = 0xFFFFFFu;
inline constexpr uint32_t kPoleOutlineColour = 0xFF00FFu;

struct SamplePicture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;  // rows top first
};

// Where map pixels land in the picture along one side.
struct PictureAxis {
    int64_t side = 0;     // map pixels
    int64_t picture = 0;  // picture pixels
    int64_t start(int64_t x) const { return x * picture / side; }
    int64_t centre(int64_t x) const { return (2 * x + 1) * picture / (2 * side); }
    int64_t mapPixel(int64_t p) const { return p * side / picture; }
};
PictureAxis pictureAxis(int32_t side, int32_t longestSide);

// Empty for a map without pixels (check.levels empty).
SamplePicture drawSamplePicture(const ImageBuffer& image, const SculptCheck& check);

}  // namespace kestrel
