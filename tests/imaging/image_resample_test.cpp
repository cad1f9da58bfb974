#include <gtest/gtest.h>

#include <cmath>

#include "tests/imaging/imaging_test_support.h"
#include "viewer/imaging/image_buffer.h"

namespace kestrel {
namespace {

ImageBuffer imageOf(std::vector<uint32_t> pixels, int32_t width, int32_t height) {
    ImageBuffer image;
    image.pixels = std::move(pixels);
    image.width = width;
    image.height = height;
    return image;
}

TEST(ResampleBicubic, UniformStaysUniformWithinOne) {
    for (auto [w, h, nw, nh] : {std::array{256, 256, 512, 512}, std::array{7, 5, 3, 11},
                                std::array{1, 1, 3, 2}, std::array{64, 32, 33, 17}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        // All four bytes, the top one too, are resampled alike.
        constexpr uint32_t kColour = 0x7FC08040u;
        ImageBuffer image = imageOf(std::vector<uint32_t>(size_t(w * h), kColour), w, h);
        image.resampleBicubic(nw, nh);
        ASSERT_EQ(image.width, nw);
        ASSERT_EQ(image.height, nh);
        ASSERT_EQ(image.pixels.size(), size_t(nw * nh));
        for (uint32_t word : image.pixels) {
            for (int shift = 0; shift < 32; shift += 8) {
                int got = static_cast<int>((word >> shift) & 0xFF);
                int want = static_cast<int>((kColour >> shift) & 0xFF);
                ASSERT_TRUE(got == want || got == want - 1) << std::hex << word;
            }
        }
    }
}

TEST(ResampleBicubic, TargetOriginReadsTapsWrappedFromTheOppositeEdges) {
    // 256 -> 512: target (0, 0) sits exactly on source (0, 0). Of its taps at
    // rows and columns -2..2, the centre weighs 1, the four diagonal
    // neighbours (r = sqrt 2) weigh 4 - 8r + 5r^2 - r^3, those at r = 1 and
    // r = 2 weigh 0, the rest lie beyond r = 2. Each byte has one diagonal
    // neighbour at 0 and everything else at 100: red's is (-1, -1), read
    // from (255, 255); green's (-1, 1) from row 255; blue's (1, -1) from
    // column 255; the top byte's (1, 1).
    std::vector<uint32_t> pixels(256 * 256, 0x64646464u);
    pixels[255 * 256 + 255] &= ~0x000000FFu;
    pixels[255 * 256 + 1] &= ~0x0000FF00u;
    pixels[1 * 256 + 255] &= ~0x00FF0000u;
    pixels[1 * 256 + 1] &= ~0xFF000000u;
    ImageBuffer image = imageOf(pixels, 256, 256);
    image.resampleBicubic(512, 512);

    const double r = std::sqrt(2.0);
    const double diagonal = 4.0 - 8.0 * r + 5.0 * r * r - r * r * r;
    const double value = (100.0 + 3.0 * 100.0 * diagonal) / (1.0 + 4.0 * diagonal);
    const auto expected = static_cast<uint32_t>(value);  // 132
    EXPECT_EQ(expected, 132u);
    EXPECT_EQ(image.pixels[0], expected * 0x01010101u);
}

TEST(ResampleBicubic, RefusesSizesItCannotMake) {
    for (auto [nw, nh] :
         {std::pair{0, 10}, std::pair{10, -1}, std::pair{40000, 1}, std::pair{16384, 16384}}) {
        ImageBuffer image = imageOf({1, 2, 3, 4}, 2, 2);
        image.resampleBicubic(nw, nh);
        EXPECT_EQ(image.width, 2);
        EXPECT_EQ(image.pixels, (std::vector<uint32_t>{1, 2, 3, 4}));
    }
    ImageBuffer empty;
    empty.resampleBicubic(512, 512);
    EXPECT_TRUE(empty.pixels.empty());
    EXPECT_EQ(empty.width, 0);
}

}  // namespace
}  // namespace kestrel
