#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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

// The resampling written out step by step: target (i, j) sits at source
// (H i / newHeight, W j / newWidth); the 25 taps around it weigh
// 1 - 2r^2 + r^3 within r = 1, 4 - 8r + 5r^2 - r^3 up to r = 2, and read
// the picture wrapped at every edge; each byte is the weighted mean,
// truncated.
std::vector<uint32_t> referenceResample(const std::vector<uint32_t>& source, int W, int H,
                                        int newWidth, int newHeight) {
    std::vector<uint32_t> result;
    for (int i = 0; i < newHeight; ++i) {
        for (int j = 0; j < newWidth; ++j) {
            const double sy = H * (double(i) / newHeight);
            const double sx = W * (double(j) / newWidth);
            const int ky = int(std::trunc(sy));
            const int kx = int(std::trunc(sx));
            uint32_t word = 0;
            for (int byte = 0; byte < 4; ++byte) {
                double sum = 0;
                double weights = 0;
                for (int k = ky - 2; k <= ky + 2; ++k) {
                    for (int l = kx - 2; l <= kx + 2; ++l) {
                        const double r = std::hypot(k - sy, l - sx);
                        double weight = 0;
                        if (r <= 1) {
                            weight = 1 - 2 * std::pow(r, 2) + std::pow(r, 3);
                        } else if (r <= 2) {
                            weight = 4 - 8 * r + 5 * std::pow(r, 2) - std::pow(r, 3);
                        } else {
                            continue;
                        }
                        const int row = ((k % H) + H) % H;
                        const int column = ((l % W) + W) % W;
                        sum += weight *
                               double((source[size_t(row * W + column)] >> (8 * byte)) & 0xFFu);
                        weights += weight;
                    }
                }
                const double value = std::clamp(std::trunc(sum / weights), 0.0, 255.0);
                word |= uint32_t(value) << (8 * byte);
            }
            result.push_back(word);
        }
    }
    return result;
}

TEST(ResampleBicubic, NonSquarePictureMatchesTheWrittenOutFormula) {
    // Every byte of every pixel differs, so a tap read from the wrong place
    // or weighed wrongly moves the result.
    struct Case {
        int w, h, nw, nh;
    };
    for (const Case c : {Case{5, 3, 7, 4}, Case{3, 5, 4, 7}, Case{6, 4, 4, 3}, Case{4, 3, 9, 2}}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " -> " << c.nw << "x" << c.nh);
        std::vector<uint32_t> source;
        uint32_t seed = 12345;
        for (int n = 0; n < c.w * c.h; ++n) {
            seed = seed * 1103515245u + 12345u;
            source.push_back(seed);
        }
        const std::vector<uint32_t> expected = referenceResample(source, c.w, c.h, c.nw, c.nh);
        ImageBuffer image = imageOf(source, c.w, c.h);
        image.resampleBicubic(c.nw, c.nh);
        ASSERT_EQ(image.width, c.nw);
        ASSERT_EQ(image.height, c.nh);
        ASSERT_EQ(image.pixels.size(), expected.size());
        // Summing the taps in another order may tip a truncation by one.
        for (size_t n = 0; n < expected.size(); ++n) {
            EXPECT_LE(test::maxChannelDifference({image.pixels[n]}, {expected[n]}), 1)
                << "pixel " << n << ": " << std::hex << image.pixels[n] << " want " << expected[n];
        }
    }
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
