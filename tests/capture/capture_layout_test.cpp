// The capture dialog's arithmetic: layouts, where the picture goes while
// picking, the marks around a detected region and the corner previews'
// source blocks.

#include <gtest/gtest.h>

#include <vector>

#include "capture/capture_layout.h"
#include "capture/corner_blocks.h"
#include "capture/picture_marks.h"

namespace kestrel {
namespace {

TEST(CaptureLayout, CompactStripAndFullDesktop) {
    EXPECT_EQ(dialogRect(LayoutMode::Compact, 1920, 1080), (Rect{0, 0, 384, 216}));
    EXPECT_EQ(dialogRect(LayoutMode::Compact, 1366, 768), (Rect{0, 0, 273, 153}));
    EXPECT_EQ(dialogRect(LayoutMode::FullDesktop, 1920, 1080), (Rect{0, 0, 1920, 1080}));

    DialogLayout compact = layoutDialog(LayoutMode::Compact, 384, 216);
    EXPECT_EQ(compact.captureButton.rect, (Rect{0, 0, 100, 20}));
    EXPECT_TRUE(compact.captureButton.shown);
    EXPECT_EQ(compact.cancelButton.rect, (Rect{100, 0, 100, 20}));
    EXPECT_TRUE(compact.cancelButton.shown);
    EXPECT_EQ(compact.frame.rect, (Rect{0, 20, 384, 196}));
    EXPECT_FALSE(compact.okButton.shown);
    for (const ControlPlacement& corner : compact.corners) {
        EXPECT_FALSE(corner.shown);
    }
    EXPECT_EQ(layoutDialog(LayoutMode::Compact, 50, 10).frame.rect, (Rect{0, 20, 50, 0}));

    DialogLayout full = layoutDialog(LayoutMode::FullDesktop, 1920, 1080);
    EXPECT_EQ(full.frame.rect, (Rect{0, 0, 1719, 1080}));
    EXPECT_EQ(full.corners[0].rect, (Rect{1719, 0, 100, 100}));
    EXPECT_EQ(full.corners[1].rect, (Rect{1820, 0, 100, 100}));
    EXPECT_EQ(full.corners[2].rect, (Rect{1719, 101, 100, 100}));
    EXPECT_EQ(full.corners[3].rect, (Rect{1820, 101, 100, 100}));
    for (const ControlPlacement& corner : full.corners) {
        EXPECT_TRUE(corner.shown);
    }
    EXPECT_EQ(full.captureButton.rect, (Rect{1720, 240, 200, 20}));
    EXPECT_FALSE(full.captureButton.shown);
    EXPECT_EQ(full.okButton.rect, (Rect{1720, 280, 200, 20}));
    EXPECT_TRUE(full.okButton.shown);
    EXPECT_EQ(full.cancelButton.rect, (Rect{1720, 300, 200, 20}));
}

TEST(PictureMarks, FitPictureOneToOneOrScaledDown) {
    struct Case {
        int32_t pw, ph, cw, ch;
        Rect expected;
    };
    const Case cases[] = {
        {300, 190, 384, 196, {0, 0, 300, 190}},    // fits: one to one
        {384, 196, 384, 196, {0, 0, 384, 196}},    // exactly
        {300, 200, 384, 196, {0, 0, 294, 196}},    // s = 0.98
        {900, 700, 384, 196, {0, 0, 252, 196}},    // s = 0.28
        {1920, 1080, 384, 196, {0, 0, 348, 196}},  // s = 196 / 1080
        {0, 100, 384, 196, {}},
        {100, 100, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pw << "x" << c.ph << " in " << c.cw << "x" << c.ch);
        EXPECT_EQ(fitPicture(c.pw, c.ph, c.cw, c.ch), c.expected);
    }
}

// Marks on a 9 x 8 picture around the region (3, 2)-(6, 5): an orange ring
// just outside the region, and the diagonals of the rectangle (2, 1)-(7, 6)
// in black, each without its end point (the second one starts outside the
// ring, at (7, 1)).
TEST(PictureMarks, FrameRingsTheRegionAndDiagonalsCrossIt) {
    constexpr int32_t w = 9;
    constexpr int32_t h = 8;
    constexpr uint32_t kPaper = 0x00FFFFFF;
    std::vector<uint32_t> picture(w * h, kPaper);
    drawRegionMarks(picture, w, h, {3, 2, 3, 3});
    const char* expected[h] = {
        ".........", "..OOOOOx.", "..Ox..O..", "..O.xxO..",
        "..O.xxO..", "..OOOOO..", ".........", ".........",
    };
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const char e = expected[y][x];
            const uint32_t want = e == 'O'   ? kRegionFrameColour
                                  : e == 'x' ? kDiagonalColour
                                             : kPaper;
            EXPECT_EQ(picture[y * w + x], want) << x << "," << y;
        }
    }
}

TEST(PictureMarks, MarksOutsideThePictureAreLeftOut) {
    std::vector<uint32_t> picture(4 * 3, 1);
    // A region covering the whole picture: its ring lies entirely outside.
    drawRegionMarks(picture, 4, 3, {0, 0, 4, 3});
    for (uint32_t p : picture) {
        EXPECT_NE(p, kRegionFrameColour);
    }
    // Far outside (a click on a border or below the rows kept): untouched.
    std::vector<uint32_t> untouched(4 * 3, 1);
    drawRegionMarks(untouched, 4, 3, {-5, 1, 0, 0});
    drawRegionMarks(untouched, 4, 3, {1200, 1200, 0, 0});
    EXPECT_EQ(untouched, std::vector<uint32_t>(4 * 3, 1));
    // A buffer smaller than it claims is not written.
    std::vector<uint32_t> small(5, 1);
    drawRegionMarks(small, 4, 3, {1, 1, 1, 1});
    EXPECT_EQ(small, std::vector<uint32_t>(5, 1));
}

TEST(CornerBlocks, BlocksSitOnTheRegionsCorners) {
    const Rect result{100, 80, 512, 512};
    struct Case {
        const char* name;
        Point origin;
        Rect quarter;
    };
    const Case cases[] = {
        {"TL", {100, 80}, {0, 0, 25, 25}},
        {"TR", {512, 80}, {75, 0, 25, 25}},
        {"BL", {100, 492}, {0, 75, 25, 25}},
        {"BR", {512, 492}, {75, 75, 25, 25}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<Corner> corner = cornerFromName(c.name);
        ASSERT_TRUE(corner);
        EXPECT_EQ(cornerBlockOrigin(*corner, result, 100, 100), c.origin);
        EXPECT_EQ(magnifiedQuarter(*corner, 100, 100), c.quarter);
    }
    EXPECT_FALSE(cornerFromName("tl"));
    EXPECT_EQ(magnifiedQuarter(Corner::BottomRight, 10, 7), (Rect{7, 5, 3, 2}));
}

TEST(CornerBlocks, PixelsOutsideThePictureAreBlack) {
    // A 4 x 3 picture numbered 1..12.
    std::vector<uint32_t> picture(12);
    for (uint32_t i = 0; i < 12; ++i) {
        picture[i] = i + 1;
    }
    EXPECT_EQ(copyBlock(picture, 4, 3, {1, 1}, 2, 2), (std::vector<uint32_t>{6, 7, 10, 11}));
    EXPECT_EQ(copyBlock(picture, 4, 3, {-1, -1}, 3, 3),
              (std::vector<uint32_t>{0, 0, 0, 0, 1, 2, 0, 5, 6}));
    EXPECT_EQ(copyBlock(picture, 4, 3, {3, 2}, 2, 2), (std::vector<uint32_t>{12, 0, 0, 0}));
    EXPECT_EQ(copyBlock(picture, 4, 3, {1200, -900}, 2, 1), (std::vector<uint32_t>{0, 0}));
    // A picture shorter than it claims yields black only.
    EXPECT_EQ(copyBlock(std::span(picture).first(11), 4, 3, {0, 0}, 2, 1),
              (std::vector<uint32_t>{0, 0}));
}

}  // namespace
}  // namespace kestrel
