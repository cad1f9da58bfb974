#pragma once
// A check of one sculpt map for one stitching type: how the three levels
// sample it, what they leave out, where its seams and poles gap, how large
// and how sound the resulting surface is, and a verdict with its reasons.
// Works on the decoded pixels alone and allocates nothing per pixel, so a
// large map costs time, not memory.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shared/math3d.h"
#include "viewer/imaging/image_buffer.h"
#include "viewer/scene/stitching.h"

namespace kestrel {

// Positions are in the mesh's own units: a channel step is 1/256.
// A seam or pole counts as closed up to two channel steps apart.
inline constexpr double kClosedGapTolerance = 2.0 / 256.0;
// A level loses features when a pixel lies farther than four channel steps
// from the surface the level draws at that pixel's place.
inline constexpr double kSkippedDetailTolerance = 4.0 / 256.0;
// Below this surface area a shape counts as flat or empty (the unit cube's
// faces have 6; a sphere filling it about 3.1).
inline constexpr double kNearZeroArea = 1e-4;

// How evenly one axis of the grid spreads over the map's side at one level.
// With a side of at least level - 1 pixels, `fewest`/`most` are the shortest
// and longest step in pixels between neighbouring grid lines and `at` lists
// the map columns (rows) where a longest step starts; with a narrower side
// they are the fewest and most grid lines that share one pixel and `at`
// lists the pixels taken by the most.
struct AxisSpacing {
    bool even = true;
    bool perPixel = false;  // the narrow-side reading above
    int64_t fewest = 0;
    int64_t most = 0;
    std::vector<int64_t> at;
};

struct LevelCheck {
    int32_t level = 0;
    int64_t distinctPixels = 0;
    std::vector<int64_t> columns;  // distinct sampled columns, ascending
    std::vector<int64_t> rows;     // distinct sampled rows from the bottom, ascending
    AxisSpacing columnSpacing;
    AxisSpacing rowSpacing;
    // The largest distance between a pixel's position and the surface the
    // level draws at that pixel's place (bilinear between the four grid
    // vertices around it), over every pixel but a sphere's pole rows; where
    // it is, row from the bottom.
    double skippedDetail = 0;
    int64_t skippedColumn = 0;
    int64_t skippedRow = 0;
    bool losesFeatures = false;
    Vec3 boxMin;
    Vec3 boxMax;
    double area = 0;
    // Zero-area triangles, apart from the sphere's pole triangles, whose two
    // vertices on the pole row make them zero-area by construction.
    int64_t degenerateTriangles = 0;
    int64_t poleTriangles = 0;
    bool nearZeroArea = false;
};

enum class GapKind { LeftRightSeam, BottomTopSeam, BottomPole, TopPole };
std::string_view gapKindName(GapKind kind);

// Where a seam or pole gaps in 3D. A seam joins column 0 and the last column
// on each row (a torus's also row 0 and the top row on each column); as
// those pixels are neighbours on the surface, the seam is open when their
// distance exceeds the largest distance between neighbouring pixels
// elsewhere on that row (column) by more than the tolerance, and the row
// (column) where it exceeds it most is reported. A pole gathers its row at
// one pixel: `distance` is the farthest of the row's pixels from it and
// `neighbourStep` is 0. `at` is the row (from the bottom) of a left/right
// seam, else the column.
struct Gap {
    GapKind kind = GapKind::LeftRightSeam;
    double distance = 0;
    double neighbourStep = 0;
    int64_t at = 0;
    bool open() const { return distance - neighbourStep > kClosedGapTolerance; }
};

enum class Verdict { Ok, Warnings, Unusable };
std::string_view verdictName(Verdict verdict);

struct SculptCheck {
    int32_t width = 0;
    int32_t height = 0;
    StitchType type = StitchType::Sphere;
    bool widthPowerOfTwo = false;
    bool heightPowerOfTwo = false;
    std::vector<LevelCheck> levels;  // 33, 17, 9
    std::vector<Gap> gaps;           // those the stitching type has
    Verdict verdict = Verdict::Ok;
    std::vector<std::string> reasons;  // empty for Ok
};

SculptCheck checkSculptMap(const ImageBuffer& image, StitchType type);

}  // namespace kestrel
