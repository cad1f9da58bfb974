/*
 * Builds the sample picture for a checked map. drawSamplePicture sizes each side with pictureAxis
 * and copies the map in by nearest neighbour through PictureAxis::mapPixel. It then draws through
 * a Canvas that clips every rectangle to the picture. Seam and pole outlines go down first, one
 * outline per map pixel of the column or row involved, and the level marks come last so they sit
 * over the outlines.
 */
#include "viewer/scene/sculpt_sample_picture.h"

#include <algorithm>

#include "viewer/scene/sculpt_builder.h"

namespace kestrel {
namespace {

// Draws filled and outlined rectangles into a SamplePicture it only refers to, so the picture must
// outlive it and its pixels must already hold width * height words.
class Canvas {
public:
    Canvas(SamplePicture& picture) : picture_(picture) {}

    // Fills [x0, x1) x [y0, y1), clipped to the picture.
    void fill(int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t colour) {
        // Clipping keeps the writes inside the picture: on a 64-wide picture, fill(-2, 5, 3, 6, c)
        // writes columns 0 to 2 of row 5 only.
        x0 = std::max<int64_t>(x0, 0);
        y0 = std::max<int64_t>(y0, 0);
        x1 = std::min<int64_t>(x1, picture_.width);
        y1 = std::min<int64_t>(y1, picture_.height);
        for (int64_t y = y0; y < y1; ++y) {
            std::fill(picture_.pixels.begin() + y * picture_.width + x0,
                      picture_.pixels.begin() + y * picture_.width + x1, colour);
        }
    }

    // The square spans 2 * half + 1 pixels a side; half 3 covers cx - 3 to cx + 3, which is 7
    // pixels.
    void square(int64_t cx, int64_t cy, int64_t half, uint32_t colour) {
        fill(cx - half, cy - half, cx + half + 1, cy + half + 1, colour);
    }

    // The one-pixel border of [x0, x1) x [y0, y1); a cell too small for a
    // border is filled whole.
    void outline(int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t colour) {
        // Above kSamplePictureMaxSide map pixels, start(x + 1) can equal start(x); widening the
        // cell to one pixel still marks that map pixel. The four fills are the top, bottom, left
        // and right edges.
        x1 = std::max(x1, x0 + 1);
        y1 = std::max(y1, y0 + 1);
        fill(x0, y0, x1, y0 + 1, colour);
        fill(x0, y1 - 1, x1, y1, colour);
        fill(x0, y0, x0 + 1, y1, colour);
        fill(x1 - 1, y0, x1, y1, colour);
    }

private:
    SamplePicture& picture_;
};

}  // namespace

PictureAxis pictureAxis(int32_t side, int32_t longestSide) {
    // The factor comes from the longest side, so both sides scale alike until a clamp steps in: a
    // 32 x 16 map gets factor 32 and a 1024 x 512 picture. A 600 x 10 map gets factor 1, so the
    // width stays 600 and the height is lifted from 10 to 64.
    const int64_t factor =
        std::clamp<int64_t>(kSamplePictureMaxSide / longestSide, 1, kSamplePictureMaxFactor);
    // The floor is side * 32 when that is below 64; a 1-pixel side gives 32.
    const int64_t lowest =
        std::min<int64_t>(int64_t{side} * kSamplePictureMaxFactor, kSamplePictureMinSide);
    return {side, std::clamp<int64_t>(side * factor, lowest, kSamplePictureMaxSide)};
}

SamplePicture drawSamplePicture(const ImageBuffer& image, const SculptCheck& check) {
    SamplePicture picture;
    // Per the header, levels is empty for a map without pixels; returning here also keeps a zero
    // longest side out of pictureAxis's division.
    if (check.levels.empty()) {
        return picture;
    }
    const int32_t longest = std::max(image.width, image.height);
    const PictureAxis across = pictureAxis(image.width, longest);
    const PictureAxis down = pictureAxis(image.height, longest);
    picture.width = static_cast<int32_t>(across.picture);
    picture.height = static_cast<int32_t>(down.picture);
    picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height);
    // Both images store rows top first, so stored rows copy straight across; with 32 map pixels in
    // 1024, picture columns 0 to 31 all take map column 0.
    for (int64_t py = 0; py < picture.height; ++py) {
        const int64_t row = down.mapPixel(py) * image.width;
        for (int64_t px = 0; px < picture.width; ++px) {
            picture.pixels[static_cast<size_t>(py * picture.width + px)] =
                image.pixels[static_cast<size_t>(row + across.mapPixel(px))];
        }
    }

    Canvas canvas(picture);
    // Outlines by stored position (row 0 at the top).
    auto outlineCell = [&](int64_t x, int64_t storedRow, uint32_t colour) {
        canvas.outline(across.start(x), down.start(storedRow), across.start(x + 1),
                       down.start(storedRow + 1), colour);
    };
    auto outlineColumn = [&](int64_t x, uint32_t colour) {
        for (int64_t y = 0; y < image.height; ++y) {
            outlineCell(x, y, colour);
        }
    };
    auto outlineRow = [&](int64_t storedRow, uint32_t colour) {
        for (int64_t x = 0; x < image.width; ++x) {
            outlineCell(x, storedRow, colour);
        }
    };
    // Check rows count from the bottom, but here rows are in stored order, so the map's bottom row
    // is height - 1 and stored row 0 is the top.
    const int64_t bottom = image.height - 1;
    // Every gap the stitching type has is outlined, whether open() reports it open or closed.
    for (const Gap& gap : check.gaps) {
        switch (gap.kind) {
            case GapKind::LeftRightSeam:
                outlineColumn(0, kSeamOutlineColour);
                outlineColumn(image.width - 1, kSeamOutlineColour);
                break;
            case GapKind::BottomTopSeam:
                outlineRow(0, kSeamOutlineColour);
                outlineRow(bottom, kSeamOutlineColour);
                break;
            case GapKind::BottomPole:
                outlineRow(bottom, kPoleOutlineColour);
                break;
            case GapKind::TopPole:
                outlineRow(0, kPoleOutlineColour);
                break;
        }
    }

    for (size_t k = 0; k < 3; ++k) {
        // A pole row yields the same pixel for every grid column, and wrapped columns repeat, so
        // sorting and unique draw each pixel once per level.
        std::vector<int32_t> sampled =
            sampleGridIndices(kLevels[k], image.width, image.height, check.type);
        std::sort(sampled.begin(), sampled.end());
        sampled.erase(std::unique(sampled.begin(), sampled.end()), sampled.end());
        for (int32_t index : sampled) {
            const int64_t cx = across.centre(index % image.width);
            const int64_t cy = down.centre(index / image.width);
            // Only the first level gets the black frame; the later, smaller squares land inside
            // it, leaving nested squares where several levels share a pixel.
            if (k == 0) {
                canvas.square(cx, cy, kMarkFrameHalfSide, kMarkFrameColour);
            }
            canvas.square(cx, cy, kLevelMarkHalfSides[k], kLevelMarkColours[k]);
        }
    }
    return picture;
}

}  // namespace kestrel
