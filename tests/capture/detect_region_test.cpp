/*
 * Tests detectRegion, which takes a row-major picture of 32-bit pixels and a click and returns a
 * rectangle. Some cases use hand-made pictures with fixed answers: a white square, growth capped
 * at 1024 steps from the click, and clicks outside the picture, which pass a null pixel pointer.
 * Random and structured pictures compare it, click by click, with test::detectRegionLiteral
 * through expectMatchesLiteral. Picture owns the buffer, paints rectangles and forwards to both
 * functions.
 */
#include "capture/detect_region.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tests/support/detect_region_literal.h"

namespace kestrel {
namespace {

constexpr uint32_t kWhite = 0x00FFFFFF;
constexpr uint32_t kGrey = 0x00C0C0C0;

struct Picture {
    int32_t width;
    int32_t height;
    std::vector<uint32_t> pixels;

    // The size is computed in size_t, so large pictures do not overflow int32_t.
    Picture(int32_t w, int32_t h, uint32_t colour)
        : width(w), height(h), pixels(static_cast<size_t>(w) * static_cast<size_t>(h), colour) {}

    // No clipping: callers keep `r` inside the picture.
    void fill(const Rect& r, uint32_t colour) {
        for (int32_t y = r.y; y < r.bottom(); ++y) {
            for (int32_t x = r.x; x < r.right(); ++x) {
                pixels[static_cast<size_t>(y) * static_cast<size_t>(width) +
                       static_cast<size_t>(x)] = colour;
            }
        }
    }
    Rect detect(int32_t x, int32_t y) const {
        return detectRegion(pixels.data(), width, height, x, y);
    }
    Rect literal(int32_t x, int32_t y) const {
        return test::detectRegionLiteral(pixels.data(), width, height, x, y);
    }
};

::testing::AssertionResult sameRect(const Rect& a, const Rect& b) {
    // Returning an AssertionResult lets a failure print both rectangles.
    if (a == b) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "(" << a.x << "," << a.y << " " << a.width << "x" << a.height << ") vs (" << b.x
           << "," << b.y << " " << b.width << "x" << b.height << ")";
}

void expectMatchesLiteral(const Picture& p, int32_t x, int32_t y) {
    EXPECT_TRUE(sameRect(p.detect(x, y), p.literal(x, y)))
        << p.width << "x" << p.height << " click " << x << "," << y;
}

TEST(DetectRegion, WhiteSquareInsideAnotherColour) {
    Picture p(700, 600, kGrey);
    p.fill({100, 50, 512, 512}, kWhite);
    // Anywhere inside but on its topmost row: the whole square.
    for (auto [x, y] : {std::pair{356, 306}, {100, 300}, {611, 561}, {100, 561}, {611, 51}}) {
        // The clicks are the centre, the left edge, the bottom-right pixel (100 + 511, 50 + 511),
        // the bottom-left and the second row.
        EXPECT_TRUE(sameRect(p.detect(x, y), Rect{100, 50, 512, 512})) << x << "," << y;
    }
    expectMatchesLiteral(p, 356, 306);
    // On the topmost row the first up step passes unchecked, the row above
    // then stops left and right, and the height grows unchecked to the edges.
    EXPECT_TRUE(sameRect(p.detect(300, 50), Rect{300, 0, 0, 600}));
    expectMatchesLiteral(p, 300, 50);
}

TEST(DetectRegion, StopsAtPictureEdgesAndAfter1024Steps) {
    struct Case {
        int32_t width, height;
        Rect white;
        int32_t x, y;
        Rect expected;
    };
    // With a click at x 1500 the result spans 1500 - 1024 = 476 to 476 + 2048. With a click at x
    // 100 the left edge stops at 0, giving a width of 100 + 1024. The tall case gives 1300 - 1024
    // = 276.
    const Case cases[] = {
        {600, 600, {0, 0, 512, 512}, 200, 200, {0, 0, 512, 512}},
        {600, 600, {88, 88, 512, 512}, 300, 300, {88, 88, 512, 512}},
        {3000, 4, {0, 0, 3000, 4}, 1500, 1, {476, 0, 2048, 4}},
        {3000, 4, {0, 0, 3000, 4}, 100, 2, {0, 0, 1124, 4}},
        {5, 2500, {0, 0, 5, 2500}, 2, 1300, {0, 276, 5, 2048}},
        {1, 1, {0, 0, 1, 1}, 0, 0, {0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        Picture p(c.width, c.height, kGrey);
        p.fill(c.white, kWhite);
        EXPECT_TRUE(sameRect(p.detect(c.x, c.y), c.expected)) << c.x << "," << c.y;
    }
}

TEST(DetectRegion, ClickOutsideReadsNothing) {
    for (auto [x, y] : {std::pair{-1, 5}, {700, 5}, {5, -3}, {5, 600}}) {
        // Null pixels with a click outside: the result is empty at the click, so nothing was read.
        EXPECT_TRUE(sameRect(detectRegion(nullptr, 700, 600, x, y), Rect{x, y, 0, 0}));
    }
    EXPECT_TRUE(sameRect(detectRegion(nullptr, 0, 600, 0, 0), Rect{0, 0, 0, 0}));
    EXPECT_TRUE(sameRect(detectRegion(nullptr, 10, 0, 3, 0), Rect{3, 0, 0, 0}));
}

// Pictures of a few colours in blobs and speckles, every pixel clicked.
TEST(DetectRegion, MatchesStepByStepGrowthOnRandomPictures) {
    // A fixed seed makes every run use the same pictures.
    std::mt19937 rng(20240611);
    auto pick = [&](int32_t lo, int32_t hi) {
        return std::uniform_int_distribution<int32_t>(lo, hi)(rng);
    };
    for (int n = 0; n < 300; ++n) {
        const int32_t w = pick(1, 40);
        const int32_t h = pick(1, 40);
        const uint32_t colours = static_cast<uint32_t>(pick(2, 3));
        Picture p(w, h, 0);
        for (int r = pick(0, 8); r > 0; --r) {
            const int32_t x0 = pick(0, w - 1);
            const int32_t y0 = pick(0, h - 1);
            // Since x0 ≤ w - 1, pick(1, w - x0) keeps the fill inside the picture.
            p.fill({x0, y0, pick(1, w - x0), pick(1, h - y0)}, static_cast<uint32_t>(pick(0, 2)));
        }
        const int speckle = pick(0, 20);
        for (uint32_t& px : p.pixels) {
            // `speckle` is the percentage of pixels repainted with one of the first `colours`
            // values.
            if (pick(0, 99) < speckle) {
                px = static_cast<uint32_t>(pick(0, static_cast<int32_t>(colours) - 1));
            }
        }
        for (int32_t y = 0; y < h; ++y) {
            for (int32_t x = 0; x < w; ++x) {
                expectMatchesLiteral(p, x, y);
            }
        }
        // Stops after the first failing picture to keep the output short.
        if (HasFailure()) {
            return;
        }
    }
}

// Rectangles over a background, clicked on and around their edges and
// corners; some pictures wider or taller than 2048 pixels.
TEST(DetectRegion, MatchesStepByStepGrowthOnStructuredPictures) {
    struct Scene {
        int32_t width, height;
        std::vector<Rect> rects;
    };
    const Scene scenes[] = {
        {120, 90, {{10, 10, 50, 40}, {60, 10, 40, 40}, {30, 60, 1, 30}}},
        {64, 64, {{0, 0, 64, 1}, {0, 63, 64, 1}, {20, 20, 24, 24}, {31, 0, 2, 64}}},
        {200, 40, {{5, 5, 190, 30}, {100, 5, 1, 15}}},
        {2300, 9, {{0, 3, 2300, 1}, {1000, 0, 1, 9}}},
        {2600, 12, {{200, 2, 2300, 8}}},
        {7, 2200, {{1, 100, 5, 2050}}},
    };
    for (const Scene& s : scenes) {
        Picture p(s.width, s.height, kGrey);
        uint32_t colour = kWhite;
        std::vector<std::pair<int32_t, int32_t>> clicks;
        for (const Rect& r : s.rects) {
            p.fill(r, colour);
            // Each rectangle is a shade darker than the one before, so neighbouring rectangles
            // differ in colour.
            colour -= 0x010101;
            for (int32_t x : {r.x - 1, r.x, r.x + 1, r.x + r.width / 2, r.right() - 1, r.right()}) {
                for (int32_t y :
                     {r.y - 1, r.y, r.y + 1, r.y + r.height / 2, r.bottom() - 1, r.bottom()}) {
                    if (x >= 0 && y >= 0 && x < s.width && y < s.height) {
                        clicks.emplace_back(x, y);
                    }
                }
            }
        }
        // The picture's first and last pixels are always clicked too.
        clicks.emplace_back(0, 0);
        clicks.emplace_back(s.width - 1, s.height - 1);
        for (auto [x, y] : clicks) {
            expectMatchesLiteral(p, x, y);
        }
    }
}

}  // namespace
}  // namespace kestrel
