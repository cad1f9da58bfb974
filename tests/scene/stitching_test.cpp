#include "viewer/scene/stitching.h"

#include <gtest/gtest.h>

#include <vector>

#include "viewer/scene/sculpt_builder.h"

namespace kestrel {
namespace {

// The grid rows and columns of a 5 x 5 grid on an 8 x 4 map, by type: the
// sampled (column, row-from-bottom) of each grid vertex, worked out by hand
// from column = j * 8 / 4, row = i * 4 / 4 and each type's closing rule.
TEST(StitchingTest, GridSamplesCloseEachTypeAsDefined) {
    struct Case {
        StitchType type;
        std::vector<int64_t> columns;   // grid row 2 (an inner row), columns 0..4
        std::vector<int64_t> firstRow;  // grid row 0: columns
        std::vector<int64_t> lastRow;   // grid row 4: columns
        int64_t lastRowSampledRow;      // grid row 4: the map row it samples
    };
    const std::vector<Case> cases = {
        {StitchType::Sphere, {0, 2, 4, 6, 0}, {4, 4, 4, 4, 4}, {4, 4, 4, 4, 4}, 3},
        {StitchType::Torus, {0, 2, 4, 6, 0}, {0, 2, 4, 6, 0}, {0, 2, 4, 6, 0}, 0},
        {StitchType::Cylinder, {0, 2, 4, 6, 0}, {0, 2, 4, 6, 0}, {0, 2, 4, 6, 0}, 3},
        {StitchType::Plane, {0, 2, 4, 6, 7}, {0, 2, 4, 6, 7}, {0, 2, 4, 6, 7}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(stitchTypeName(c.type));
        for (int64_t j = 0; j < 5; ++j) {
            EXPECT_EQ(gridSample(2, j, 5, 8, 4, c.type).column, c.columns[j]);
            EXPECT_EQ(gridSample(2, j, 5, 8, 4, c.type).row, 2);
            EXPECT_EQ(gridSample(0, j, 5, 8, 4, c.type).column, c.firstRow[j]);
            EXPECT_EQ(gridSample(0, j, 5, 8, 4, c.type).row, 0);
            EXPECT_EQ(gridSample(4, j, 5, 8, 4, c.type).column, c.lastRow[j]);
            EXPECT_EQ(gridSample(4, j, 5, 8, 4, c.type).row, c.lastRowSampledRow);
        }
    }
}

TEST(StitchingTest, TableIndicesCountRowsFromTheMapsBottom) {
    // Plane on a 3 x 2 map at n = 3: columns 0, 1, 2 (clamped), rows 0, 1, 1.
    const std::vector<int32_t> expected = {3, 4, 5, 0, 1, 2, 0, 1, 2};
    EXPECT_EQ(sampleGridIndices(3, 3, 2, StitchType::Plane), expected);
    // Default stays sphere.
    EXPECT_EQ(sampleGridIndices(3, 3, 2), sampleGridIndices(3, 3, 2, StitchType::Sphere));
}

TEST(StitchingTest, OptionsTextRoundTripsAndRefusesGarbage) {
    for (const char* text : {"sphere", "torus,mirror", "cylinder,invert", "plane,mirror,invert"}) {
        const auto parsed = parseStitchOptions(text);
        ASSERT_TRUE(parsed) << text;
        EXPECT_EQ(stitchOptionsText(*parsed), text);
    }
    const auto swapped = parseStitchOptions("plane,invert,mirror");
    ASSERT_TRUE(swapped);
    EXPECT_TRUE(swapped->mirror && swapped->invert);
    for (const char* bad :
         {"", "Sphere", "cube", "torus,", "torus,mirror,mirror", "plane,flip", ",mirror"}) {
        EXPECT_FALSE(parseStitchOptions(bad)) << bad;
    }
    EXPECT_TRUE(StitchOptions{}.isDefault());
    EXPECT_FALSE((StitchOptions{StitchType::Sphere, true, false}).isDefault());
}

}  // namespace
}  // namespace kestrel
