/*
 * Checks checkSculptMap and drawSamplePicture against small sculpt maps built pixel by pixel with
 * sculptMap, where a pixel's red, green and blue give its x, y and z. Each test passes a map and a
 * StitchType to checkSculptMap and compares the SculptCheck it returns: seam and pole gaps, one
 * LevelCheck per level (33, 17 and 9), reason strings and verdict. Distances are channel steps
 * divided by 256, so 48 steps read as 0.1875. The verdict runs from Ok with no reasons, through
 * Warnings, to Unusable for flat, one-pixel or pixel-less maps.
 */
#include "viewer/scene/sculpt_check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/sculpt_maps.h"
#include "viewer/scene/sculpt_sample_picture.h"

namespace kestrel {
namespace {

using test::Rgb;
using test::sculptMap;

// Columns on a regular octagon (channel units around 128), so that column 0
// and the last column are neighbours like any two others.
Rgb ring(int32_t column, int32_t height) {
    // Column 0 sits at (228, 128) and column 1 at (199, 199), since 100 × cos 45° rounds to 71;
    // every adjacent pair, 7 and 0 included, differs by 29 and 71 channel steps.
    const double angle = 2 * M_PI * column / 8;
    return {128 + static_cast<int>(std::lround(100 * std::cos(angle))),
            128 + static_cast<int>(std::lround(100 * std::sin(angle))), height};
}
// Adjacent octagon columns lie about 76.7 channel steps apart, about 0.2996 in map units; a closed
// seam is exactly this wide.
const double kOctagonStep = std::hypot(29.0, 71.0) / 256;

// An 8 x 8 sphere map whose bottom and top rows gather at one point each.
Rgb closedSphere(int32_t column, int32_t row) {
    // Rows 0 and 7 collapse to the axis at heights 0 and 255; rows 1 to 6 are rings at heights 36
    // to 216.
    if (row == 0 || row == 7) {
        return {128, 128, row == 0 ? 0 : 255};
    }
    return ring(column, 36 * row);
}

// Gaps are listed as kind, distance, neighbour step and the row or column where they were
// measured, in the order checkSculptMap reports them.
struct GapCase {
    const char* name;
    ImageBuffer map;
    StitchType type;
    std::vector<Gap> gaps;
    std::vector<std::string> reasons;
};

TEST(SculptCheck, MeasuresSeamsAndPolesAsGapsIn3D) {
    std::vector<GapCase> cases;
    // The seam is as wide as any step around the ring, so it counts as closed; rows 0 and 7 are
    // single points, so the seam is reported at row 1.
    cases.push_back({"closed sphere",
                     sculptMap(8, 8, closedSphere),
                     StitchType::Sphere,
                     {{GapKind::LeftRightSeam, kOctagonStep, kOctagonStep, 1},
                      {GapKind::BottomPole, 0, 0, 0},
                      {GapKind::TopPole, 0, 0, 0}},
                     {}});
    // Moving one bottom pixel 48 green steps off the axis opens the pole by 48 / 256 = 0.1875 at
    // column 2; the reason prints the width to four decimals.
    cases.push_back({"sphere whose bottom pole is no point",
                     sculptMap(8, 8,
                               [](int32_t c, int32_t r) {
                                   return r == 0 && c == 2 ? Rgb{128, 176, 0} : closedSphere(c, r);
                               }),
                     StitchType::Sphere,
                     {{GapKind::LeftRightSeam, kOctagonStep, kOctagonStep, 1},
                      {GapKind::BottomPole, 0.1875, 0, 2},
                      {GapKind::TopPole, 0, 0, 0}},
                     {"bottom pole is not a point: 0.1875 at column 2"}});
    // Column 7 sits at red 176 and column 0 at red 64, a seam of 112 / 256 = 0.4375 against 0.0625
    // between neighbours; all rows are alike and row 0 is reported.
    cases.push_back({"cylinder torn at its seam",
                     sculptMap(8, 4,
                               [](int32_t c, int32_t r) {
                                   return Rgb{64 + 16 * c, 32 * r, 128};
                               }),
                     StitchType::Cylinder,
                     {{GapKind::LeftRightSeam, 0.4375, 0.0625, 0}},
                     {"left/right seam is open: 0.4375 (neighbours 0.0625) at row 0"}});
    // Heights step 20 per row, so the top row at 140 lies 140 / 256 ≈ 0.5469 from the bottom one
    // against 0.0781 between rows; the left/right seam matches the octagon step and raises no
    // reason.
    cases.push_back({"torus open between bottom and top",
                     sculptMap(8, 8, [](int32_t c, int32_t r) { return ring(c, 20 * r); }),
                     StitchType::Torus,
                     {{GapKind::LeftRightSeam, kOctagonStep, kOctagonStep, 0},
                      {GapKind::BottomTopSeam, 140.0 / 256, 20.0 / 256, 0}},
                     {"bottom/top seam is open: 0.5469 (neighbours 0.0781) at column 0"}});
    // A plane joins no edges, so no gap is measured.
    cases.push_back({"plane", sculptMap(8, 8, test::tiltedPlane), StitchType::Plane, {}, {}});

    for (const GapCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SculptCheck check = checkSculptMap(c.map, c.type);
        ASSERT_EQ(check.gaps.size(), c.gaps.size());
        for (size_t k = 0; k < c.gaps.size(); ++k) {
            EXPECT_EQ(check.gaps[k].kind, c.gaps[k].kind) << k;
            EXPECT_NEAR(check.gaps[k].distance, c.gaps[k].distance, 1e-12) << k;
            EXPECT_NEAR(check.gaps[k].neighbourStep, c.gaps[k].neighbourStep, 1e-12) << k;
            EXPECT_EQ(check.gaps[k].at, c.gaps[k].at) << k;
        }
        EXPECT_EQ(check.reasons, c.reasons);
        // An open pole still leaves the map usable: any reason gives Warnings, none gives Ok.
        EXPECT_EQ(check.verdict, c.reasons.empty() ? Verdict::Ok : Verdict::Warnings);
    }
}

// 12 columns is no power of two, so grid lines fall on columns unevenly, while 16 rows split
// evenly at every level.
TEST(SculptCheck, ReportsHowEachLevelSamplesAMapThatIsNotAPowerOfTwoWide) {
    const SculptCheck check =
        checkSculptMap(sculptMap(12, 16, test::tiltedPlane), StitchType::Plane);
    EXPECT_FALSE(check.widthPowerOfTwo);
    EXPECT_TRUE(check.heightPowerOfTwo);
    ASSERT_EQ(check.levels.size(), 3u);
    const std::vector<int64_t> all12 = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    struct Expected {
        int32_t level;
        int64_t distinctPixels;
        std::vector<int64_t> columns;
        size_t rowCount;
        AxisSpacing columnSpacing;
        // Grid lines that share a pixel span no area: at levels 33 and 17
        // only the 11 x 15 cells between distinct pixels have any.
        int64_t degenerateTriangles;
    };
    // distinctPixels is columns × rows reached: 12 × 16 = 192 at the two finer levels, 9 × 9 = 81
    // at level 9, where rows 0, 2, … 14 and 15 are taken. For levels 33 and 17 the spacing's last
    // field lists the columns given the most lines. At level 33 the degenerate count is 2 × (1024
    // − 165) = 1718.
    const Expected expected[] = {
        // 32 grid columns over 12 pixels: 3, 3, 2 to each run of three.
        {33,
         192,
         all12,
         16,
         {false, true, 2, 3, {0, 1, 3, 4, 6, 7, 9, 10}},
         2 * (32 * 32 - 11 * 15)},
        {17, 192, all12, 16, {false, true, 1, 2, {0, 3, 6, 9}}, 2 * (16 * 16 - 11 * 15)},
        // 8 grid steps over 12 pixels: 1, 2, 1, 2, ...
        {9, 81, {0, 1, 3, 4, 6, 7, 9, 10, 11}, 9, {false, false, 1, 2, {1, 4, 7, 10}}, 0},
    };
    for (size_t k = 0; k < 3; ++k) {
        const LevelCheck& level = check.levels[k];
        const Expected& e = expected[k];
        SCOPED_TRACE(e.level);
        EXPECT_EQ(level.level, e.level);
        EXPECT_EQ(level.distinctPixels, e.distinctPixels);
        EXPECT_EQ(level.columns, e.columns);
        EXPECT_EQ(level.rows.size(), e.rowCount);
        EXPECT_EQ(level.columnSpacing.even, e.columnSpacing.even);
        EXPECT_EQ(level.columnSpacing.perPixel, e.columnSpacing.perPixel);
        EXPECT_EQ(level.columnSpacing.fewest, e.columnSpacing.fewest);
        EXPECT_EQ(level.columnSpacing.most, e.columnSpacing.most);
        EXPECT_EQ(level.columnSpacing.at, e.columnSpacing.at);
        EXPECT_TRUE(level.rowSpacing.even);
        // A plane has nothing between its samples; the box and the area are
        // the plane's: 11 x 20 by 15 x 10 channel steps.
        EXPECT_NEAR(level.skippedDetail, 0, 1e-9);
        EXPECT_FALSE(level.losesFeatures);
        // Each level samples columns 0 and 11 and rows 0 and 15, so its box and area span the
        // whole plane and agree across levels.
        EXPECT_EQ(level.boxMin, (Vec3{-0.5f, -0.5f, 0.0f}));
        EXPECT_EQ(level.boxMax, (Vec3{-0.5f + 220 / 256.0f, -0.5f + 150 / 256.0f, 0.0f}));
        EXPECT_NEAR(level.area, (220 / 256.0) * (150 / 256.0), 1e-9);
        EXPECT_EQ(level.degenerateTriangles, e.degenerateTriangles);
        EXPECT_EQ(level.poleTriangles, 0);
    }
    // Uneven column spacing alone warns, with one reason naming all three levels.
    EXPECT_EQ(check.verdict, Verdict::Warnings);
    EXPECT_EQ(check.reasons,
              std::vector<std::string>{
                  "width 12 spreads the sampled columns unevenly at level 33, 17, 9"});
}

// A single pixel at column 3, row 5 stands 64 / 256 = 0.25 above the plane; a level misses it when
// no grid line samples that column.
TEST(SculptCheck, FindsDetailThatALevelSkips) {
    struct Case {
        int32_t side;
        int step;  // channel steps per pixel of the underlying plane
        double skipped[3];
        std::vector<std::string> reasons;
    };
    // On a 32-pixel side level 17 takes every second column and level 9 every fourth, so neither
    // reaches column 3; on 64 pixels level 33 already takes only every second.
    const Case cases[] = {
        // Level 33 takes every pixel of a 32-pixel side; 17 and 9 miss column 3.
        {32, 4, {0, 0.25, 0.25}, {}},
        // On a 64-pixel side level 33 already misses it.
        {64, 2, {0.25, 0.25, 0.25}, {"level 33 misses detail of 0.2500 at column 3, row 5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        // Channel steps per pixel shrink with the side so the plane stays within 0..255: 40 + 4 ×
        // 31 = 164 and 40 + 2 × 63 = 166.
        const ImageBuffer map = sculptMap(c.side, c.side, [&](int32_t col, int32_t row) {
            return Rgb{40 + c.step * col, 40 + c.step * row, col == 3 && row == 5 ? 192 : 128};
        });
        const SculptCheck check = checkSculptMap(map, StitchType::Plane);
        ASSERT_EQ(check.levels.size(), 3u);
        for (size_t k = 0; k < 3; ++k) {
            const LevelCheck& level = check.levels[k];
            EXPECT_NEAR(level.skippedDetail, c.skipped[k], 1e-9) << level.level;
            EXPECT_EQ(level.losesFeatures, c.skipped[k] > 0) << level.level;
            if (c.skipped[k] > 0) {
                EXPECT_EQ(level.skippedColumn, 3);
                EXPECT_EQ(level.skippedRow, 5);
            }
        }
        // Only a miss at level 33 becomes a reason; the side-32 misses at 17 and 9 set
        // losesFeatures but add no reason.
        EXPECT_EQ(check.reasons, c.reasons);
    }
}

// A map whose pixels share one colour, or that has one pixel, is a single point in space, so every
// level has zero area.
TEST(SculptCheck, CallsFlatAndOnePixelMapsUnusable) {
    const ImageBuffer flat = sculptMap(4, 4, [](int32_t, int32_t) { return Rgb{100, 100, 100}; });
    const ImageBuffer dot = sculptMap(1, 1, [](int32_t, int32_t) { return Rgb{10, 200, 30}; });
    for (const ImageBuffer* map : {&flat, &dot}) {
        const SculptCheck check = checkSculptMap(*map, StitchType::Sphere);
        ASSERT_EQ(check.levels.size(), 3u);
        for (const LevelCheck& level : check.levels) {
            const int64_t n = level.level;
            EXPECT_EQ(level.area, 0);
            EXPECT_TRUE(level.nearZeroArea);
            // Only the one-pixel map has fewer than 16 pixels, so only it is held to one distinct
            // pixel; the 4 × 4 flat map compares with itself.
            EXPECT_EQ(level.distinctPixels,
                      map->width * map->height < 16 ? 1 : level.distinctPixels);
            // Every triangle is zero-area; the pole ones are counted apart.
            EXPECT_EQ(level.poleTriangles, 2 * (n - 1));
            // At n = 33 there are 2 × 32 × 32 = 2048 triangles: 64 at the poles and 1984
            // degenerate.
            EXPECT_EQ(level.degenerateTriangles, 2 * (n - 1) * (n - 1) - 2 * (n - 1));
        }
        // Although all three levels are flat, only level 33 is named in the single reason.
        EXPECT_EQ(check.verdict, Verdict::Unusable);
        EXPECT_EQ(check.reasons, std::vector<std::string>{
                                     "surface area 0.0000 at level 33: a flat or empty shape, "
                                     "which platforms replace"});
    }
}

// Width and height alone make no map: with no pixels no level is checked and the sample picture is
// empty.
TEST(SculptCheck, RefusesAMapWithoutPixels) {
    ImageBuffer empty;
    empty.width = 64;
    empty.height = 64;  // stated, but no pixels behind it
    const SculptCheck check = checkSculptMap(empty, StitchType::Sphere);
    EXPECT_TRUE(check.levels.empty());
    EXPECT_EQ(check.verdict, Verdict::Unusable);
    EXPECT_EQ(check.reasons, std::vector<std::string>{"the map has no pixels"});
    EXPECT_TRUE(drawSamplePicture(empty, check).pixels.empty());
}

// 1 × 1 grows by 32; 100 wide grows by 10, as 1000 stays within 1024 where 11 would give 1100;
// 32768 × 2 is cut to 1024 while its 2 rows grow to 64. No expected side exceeds 1024.
TEST(SculptCheck, KeepsTheSamplePictureBoundedForAnyMapSize) {
    struct Case {
        int32_t width, height, pictureWidth, pictureHeight;
    };
    const Case cases[] = {
        {1, 1, 32, 32},        // grown by the largest factor
        {12, 10, 384, 320},    // 32 times
        {100, 50, 1000, 500},  // as large as fits
        {32768, 2, 1024, 64},  // shrunk along the long side, the short one kept visible
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const ImageBuffer map = sculptMap(c.width, c.height, [](int32_t col, int32_t row) {
            // Modulo 256 keeps channel values in range on the 32768-column map.
            return Rgb{col % 256, row % 256, 128};
        });
        const SculptCheck check = checkSculptMap(map, StitchType::Sphere);
        const SamplePicture picture = drawSamplePicture(map, check);
        EXPECT_EQ(picture.width, c.pictureWidth);
        EXPECT_EQ(picture.height, c.pictureHeight);
        // Both sides are widened to size_t before multiplying.
        EXPECT_EQ(picture.pixels.size(), size_t(c.pictureWidth) * size_t(c.pictureHeight));
    }
}

}  // namespace
}  // namespace kestrel
