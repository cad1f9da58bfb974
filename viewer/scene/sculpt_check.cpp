/*
 * Judges whether a sculpt map gives a usable mesh for a stitch type. checkSculptMap first rejects
 * a map whose pixel array does not match width x height, then runs checkLevel for each entry of
 * kLevels. checkLevel records which pixels the grid samples and how evenly the grid lines divide
 * each side. It also builds a local mesh, measures how far that surface departs from the map
 * between grid lines, and sums the area while counting pole and degenerate triangles. measureGaps
 * compares the map edges the stitch joins, and judge turns everything into a verdict with readable
 * reasons. Rows are counted from the bottom throughout, as the builder samples them.
 */
#include "viewer/scene/sculpt_check.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "viewer/scene/mesh.h"
#include "viewer/scene/sculpt_builder.h"

namespace kestrel {
namespace {

struct Point {
    double x = 0, y = 0, z = 0;
};

Point toPoint(Vec3 v) {
    return {v.x, v.y, v.z};
}

double distance(Point a, Point b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                     (a.z - b.z) * (a.z - b.z));
}

Point blend(Point a, Point b, double t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

// Half the cross product's length. The corners (0,0,0), (1,0,0) and (0,1,0) give 0.5, and
// coincident corners give 0.
double triangleArea(Point a, Point b, Point c) {
    const Point u{b.x - a.x, b.y - a.y, b.z - a.z};
    const Point v{c.x - a.x, c.y - a.y, c.z - a.z};
    const Point n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    return 0.5 * std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
}

std::string fixed(double value) {
    char text[32];
    // Four decimals for reason texts: 0.25 prints as 0.2500.
    std::snprintf(text, sizeof text, "%.4f", value);
    return text;
}

bool isPowerOfTwo(int32_t side) {
    // True for a single set bit. 64 gives 64 & 63 = 0 and is true; 96 gives 96 & 95 = 64 and is
    // false; 0 and negatives are false.
    return side > 0 && (side & (side - 1)) == 0;
}

// The map's pixels by column and row counted from the bottom.
class MapPixels {
public:
    // Holds a reference, so a MapPixels must not outlive its image. Here each one is a temporary
    // inside a call.
    explicit MapPixels(const ImageBuffer& image) : image_(image) {}
    Point at(int64_t column, int64_t row) const {
        // There is no bounds check. Callers keep columns in 0..width-1 and rows in 0..height-1,
        // and checkSculptMap has already required pixels.size() == width * height.
        const int64_t index = (image_.height - 1 - row) * image_.width + column;
        return toPoint(sculptPosition(image_.pixels[static_cast<size_t>(index)]));
    }
    int64_t width() const { return image_.width; }
    int64_t height() const { return image_.height; }

private:
    const ImageBuffer& image_;
};

// The map column (row) of each grid column (row) 0..n-1; a last one that
// wraps to 0 counts as the side itself, so that they ascend.
std::vector<int64_t> gridColumns(int64_t n, int64_t width, StitchType type) {
    // Only each sample's column is kept, taken against the map's real width. A stitch whose last
    // grid column samples column 0 again gets width instead, so the final cell reaches the map's
    // edge.
    std::vector<int64_t> columns;
    // A height of n - 1 puts grid row 1 on map row 1, clear of any pole.
    for (int64_t j = 0; j < n; ++j) {
        columns.push_back(gridSample(1, j, n, width, n - 1, type).column);
    }
    if (columns.back() == 0) {
        columns.back() = width;
    }
    return columns;
}

std::vector<int64_t> gridRows(int64_t n, int64_t height, StitchType type) {
    std::vector<int64_t> rows;
    for (int64_t i = 0; i < n; ++i) {
        // Width 1 puts every sample in column 0; only the row is kept.
        rows.push_back(gridSample(i, 0, n, 1, height, type).row);
    }
    if (rows.back() == 0) {
        rows.back() = height;
    }
    return rows;
}

// The spacing of grid lines c_0..c_{n-2} over `side` pixels, the line past
// the last one counted at `side` itself: the division of the side, whatever
// the edge then does.
AxisSpacing spacingOf(std::vector<int64_t> lines, int64_t side) {
    // The lines must hold at least two entries. In the per-pixel branch, entries 0..n-2 must lie
    // in 0..side-1 because they index counts.
    lines.back() = side;
    AxisSpacing spacing;
    const auto steps = static_cast<int64_t>(lines.size()) - 1;
    // With at least one pixel per grid step, gap lengths are compared. For side 64 and 33 lines at
    // 0, 2, ..., 62 with the last set to 64, every length is 2 and the spacing is even. at lists
    // where each longest gap starts.
    if (side >= steps) {
        std::vector<int64_t> lengths;
        for (int64_t j = 0; j < steps; ++j) {
            lengths.push_back(lines[j + 1] - lines[j]);
        }
        spacing.fewest = *std::min_element(lengths.begin(), lengths.end());
        spacing.most = *std::max_element(lengths.begin(), lengths.end());
        for (int64_t j = 0; j < steps; ++j) {
            if (lengths[j] == spacing.most) {
                spacing.at.push_back(lines[j]);
            }
        }
    } else {
        // With more steps than pixels, the count of lines starting on each pixel is compared
        // instead. 32 steps over 16 pixels at two per pixel is even; a pixel with three lines next
        // to one with one is not.
        spacing.perPixel = true;
        std::vector<int64_t> counts(static_cast<size_t>(side), 0);
        for (int64_t j = 0; j < steps; ++j) {
            ++counts[static_cast<size_t>(lines[j])];
        }
        spacing.fewest = *std::min_element(counts.begin(), counts.end());
        spacing.most = *std::max_element(counts.begin(), counts.end());
        for (int64_t x = 0; x < side; ++x) {
            if (counts[static_cast<size_t>(x)] == spacing.most) {
                spacing.at.push_back(x);
            }
        }
    }
    spacing.even = spacing.fewest == spacing.most;
    if (spacing.even) {
        spacing.at.clear();
    }
    return spacing;
}

std::vector<int64_t> distinct(std::vector<int64_t> values) {
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return values;
}

void measureSkippedDetail(const MapPixels& map, const Mesh& mesh, StitchType type,
                          LevelCheck& check) {
    // Requires a mesh built at check.level with this stitch type, so vertex i * n + j is grid row
    // i, column j.
    const int64_t n = check.level;
    const std::vector<int64_t> columns = gridColumns(n, map.width(), type);
    const std::vector<int64_t> rows = gridRows(n, map.height(), type);
    auto vertex = [&](int64_t i, int64_t j) {
        return toPoint(mesh.vertices[static_cast<size_t>(i * n + j)]);
    };
    auto fraction = [](int64_t at, int64_t from, int64_t to) {
        // Gives the position of a pixel between two grid lines, clamped to 1; an empty interval
        // counts as 0. Lines at rows 4 and 6 with y = 5 give 0.5.
        return to > from ? std::min(1.0, static_cast<double>(at - from) / (to - from)) : 0.0;
    };
    // A sphere's pole rows gather at their pole: the pole gaps tell about them.
    const int64_t skipEnds = type == StitchType::Sphere ? 1 : 0;
    int64_t i = 0;
    for (int64_t y = 0; y < map.height(); ++y) {
        if (y < skipEnds || y >= map.height() - skipEnds) {
            continue;
        }
        // i and j only move forward because y and x ascend. They stop at n - 2, so corner (i + 1,
        // j + 1) always exists, and pixels past the last line use the last cell with the fraction
        // clamped to 1.
        while (i + 1 < n - 1 && rows[i + 1] <= y) {
            ++i;
        }
        const double s = fraction(y, rows[i], rows[i + 1]);
        int64_t j = 0;
        for (int64_t x = 0; x < map.width(); ++x) {
            while (j + 1 < n - 1 && columns[j + 1] <= x) {
                ++j;
            }
            const double t = fraction(x, columns[j], columns[j + 1]);
            // A bilinear blend of the cell's four corners at fractions t and s stands for the
            // drawn surface. Its distance from the pixel's own position is the detail this level
            // misses.
            const Point drawn = blend(blend(vertex(i, j), vertex(i, j + 1), t),
                                      blend(vertex(i + 1, j), vertex(i + 1, j + 1), t), s);
            const double d = distance(map.at(x, y), drawn);
            // Only the largest distance and its pixel are kept. On a tie the first pixel found
            // wins, scanning rows upward from the bottom.
            if (d > check.skippedDetail) {
                check.skippedDetail = d;
                check.skippedColumn = x;
                check.skippedRow = y;
            }
        }
    }
    check.losesFeatures = check.skippedDetail > kSkippedDetailTolerance;
}

void measureSurface(const Mesh& mesh, StitchType type, LevelCheck& check) {
    const auto n = static_cast<uint32_t>(check.level);
    // front() needs vertices. checkLevel builds at a valid level, so there are n * n of them.
    check.boxMin = check.boxMax = mesh.vertices.front();
    for (const Vec3& v : mesh.vertices) {
        check.boxMin = {std::min(check.boxMin.x, v.x), std::min(check.boxMin.y, v.y),
                        std::min(check.boxMin.z, v.z)};
        check.boxMax = {std::max(check.boxMax.x, v.x), std::max(check.boxMax.y, v.y),
                        std::max(check.boxMax.z, v.z)};
    }
    // Indices are read three at a time, and a trailing partial triangle is ignored.
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const std::array<uint32_t, 3> corner = {mesh.indices[t], mesh.indices[t + 1],
                                                mesh.indices[t + 2]};
        const double area =
            triangleArea(toPoint(mesh.vertices[corner[0]]), toPoint(mesh.vertices[corner[1]]),
                         toPoint(mesh.vertices[corner[2]]));
        check.area += area;
        // Two corners on the first or the last grid row: a sphere's pole triangle.
        auto onRow = [&](uint32_t row) {
            return std::count_if(corner.begin(), corner.end(),
                                 [&](uint32_t v) { return v / n == row; });
        };
        // Because a vertex index is row * n + column, v / n is the grid row. On a sphere these
        // triangles count as pole triangles whatever their area, never as degenerate. Elsewhere
        // only an area of exactly 0 is degenerate.
        if (type == StitchType::Sphere && (onRow(0) == 2 || onRow(n - 1) == 2)) {
            ++check.poleTriangles;
        } else if (area == 0) {
            ++check.degenerateTriangles;
        }
    }
    check.nearZeroArea = check.area < kNearZeroArea;
}

LevelCheck checkLevel(const ImageBuffer& image, StitchType type, int32_t n) {
    LevelCheck check;
    check.level = n;
    const std::vector<int32_t> table = sampleGridIndices(n, image.width, image.height, type);
    std::vector<int64_t> pixels(table.begin(), table.end());
    pixels = distinct(std::move(pixels));
    // Each pixel is counted once however many vertices share it; for example, all 33 vertices of a
    // pole row count as one.
    check.distinctPixels = static_cast<int64_t>(pixels.size());
    for (int64_t index : pixels) {
        check.columns.push_back(index % image.width);
        // Rows are turned back to counting from the bottom, matching the grid's row numbers.
        check.rows.push_back(image.height - 1 - index / image.width);
    }
    check.columns = distinct(std::move(check.columns));
    check.rows = distinct(std::move(check.rows));
    // Spacing is judged on the grid lines themselves, not only on the pixels that end up sampled.
    check.columnSpacing = spacingOf(gridColumns(n, image.width, type), image.width);
    check.rowSpacing = spacingOf(gridRows(n, image.height, type), image.height);

    // The mesh is built only for measurement and is discarded on return; no scene mesh is touched.
    Mesh mesh;
    mesh.stitch.type = type;
    buildFromSculpt(mesh, image, n);
    measureSkippedDetail(MapPixels(image), mesh, type, check);
    measureSurface(mesh, type, check);
    return check;
}

// Pixels that meet at a seam sit a neighbour's step apart on a whole
// surface; the seam is judged by how far it goes beyond the largest step
// between neighbouring pixels elsewhere on its row (column).
Gap seamGap(const MapPixels& map, GapKind kind, int64_t skipEnds) {
    // For LeftRightSeam each line is a map row and k runs across its columns. For BottomTopSeam
    // each line is a column and k runs up its rows. skipEnds leaves that many lines out at both
    // ends.
    Gap gap;
    gap.kind = kind;
    const bool leftRight = kind == GapKind::LeftRightSeam;
    const int64_t count = leftRight ? map.height() : map.width();
    const int64_t across = leftRight ? map.width() : map.height();
    auto pixel = [&](int64_t line, int64_t k) {
        return leftRight ? map.at(k, line) : map.at(line, k);
    };
    double worst = -1;
    for (int64_t line = skipEnds; line < count - skipEnds; ++line) {
        const double seam = distance(pixel(line, 0), pixel(line, across - 1));
        double step = 0;
        for (int64_t k = 0; k + 1 < across; ++k) {
            step = std::max(step, distance(pixel(line, k), pixel(line, k + 1)));
        }
        // The line kept is the one where the seam exceeds its largest neighbour step by the most.
        // A seam of 0.30 with a step of 0.05 scores 0.25 and beats a seam of 0.40 with a step of
        // 0.20, which scores 0.20.
        if (seam - step > worst) {
            worst = seam - step;
            gap.distance = seam;
            gap.neighbourStep = step;
            gap.at = line;
        }
    }
    return gap;
}

// A pole's row against the pixel that grid row `gridRow` gathers at.
Gap poleGap(const MapPixels& map, GapKind kind, int64_t gridRow, StitchType type) {
    // Samples at level 33 in grid column 0; for a pole grid row this is the pixel the whole row
    // gathers at. Every pixel of that map row is compared with it, and the farthest one and its
    // column are kept.
    const int64_t n = kLevels[0];
    const GridSample pole = gridSample(gridRow, 0, n, map.width(), map.height(), type);
    const Point point = map.at(pole.column, pole.row);
    Gap gap;
    gap.kind = kind;
    for (int64_t x = 0; x < map.width(); ++x) {
        const double d = distance(map.at(x, pole.row), point);
        if (d > gap.distance) {
            gap.distance = d;
            gap.at = x;
        }
    }
    return gap;
}

std::vector<Gap> measureGaps(const MapPixels& map, StitchType type) {
    // Only the edges a stitch type joins are measured. A plane joins none, so it reports no gaps.
    switch (type) {
        case StitchType::Sphere:
            // The pole rows gather at the poles: their seam ends are never drawn.
            return {seamGap(map, GapKind::LeftRightSeam, 1),
                    poleGap(map, GapKind::BottomPole, 0, type),
                    poleGap(map, GapKind::TopPole, kLevels[0] - 1, type)};
        case StitchType::Torus:
            return {seamGap(map, GapKind::LeftRightSeam, 0),
                    seamGap(map, GapKind::BottomTopSeam, 0)};
        case StitchType::Cylinder:
            return {seamGap(map, GapKind::LeftRightSeam, 0)};
        case StitchType::Plane:
            break;
    }
    return {};
}

std::string levelList(const std::vector<int32_t>& levels) {
    std::string text;
    for (int32_t level : levels) {
        // Comma-separated in the given order: {33, 9} becomes "33, 9".
        text += (text.empty() ? "" : ", ") + std::to_string(level);
    }
    return text;
}

void judge(SculptCheck& check) {
    // Needs non-empty levels with level 33 first, which checkSculptMap provides by filling them in
    // kLevels order.
    const LevelCheck& full = check.levels.front();
    // A nearly flat level 33 ends judging at once with a single reason, and the other findings are
    // not reported.
    if (full.nearZeroArea) {
        check.verdict = Verdict::Unusable;
        check.reasons.push_back("surface area " + fixed(full.area) +
                                " at level 33: a flat or empty shape, which platforms replace");
        return;
    }
    std::vector<int32_t> unevenColumns, unevenRows, flatLevels;
    for (const LevelCheck& level : check.levels) {
        if (!level.columnSpacing.even) {
            unevenColumns.push_back(level.level);
        }
        if (!level.rowSpacing.even) {
            unevenRows.push_back(level.level);
        }
        if (level.nearZeroArea) {
            flatLevels.push_back(level.level);
        }
    }
    auto& reasons = check.reasons;
    if (!unevenColumns.empty()) {
        reasons.push_back("width " + std::to_string(check.width) +
                          " spreads the sampled columns unevenly at level " +
                          levelList(unevenColumns));
    }
    if (!unevenRows.empty()) {
        reasons.push_back("height " + std::to_string(check.height) +
                          " spreads the sampled rows unevenly at level " + levelList(unevenRows));
    }
    for (const Gap& gap : check.gaps) {
        if (!gap.open()) {
            continue;
        }
        const bool pole = gap.kind == GapKind::BottomPole || gap.kind == GapKind::TopPole;
        // A seam reads like "left/right seam is open: 0.3000 (neighbours 0.0500) at row 12". A
        // pole reads like "top pole is not a point: 0.2000 at column 7". A bottom/top seam is
        // placed by column because its lines are columns.
        reasons.push_back(std::string(gapKindName(gap.kind)) +
                          (pole ? " is not a point: " : " is open: ") + fixed(gap.distance) +
                          (pole ? "" : " (neighbours " + fixed(gap.neighbourStep) + ")") +
                          (gap.kind == GapKind::LeftRightSeam ? " at row " : " at column ") +
                          std::to_string(gap.at));
    }
    // Missed detail is reported for level 33 only.
    if (full.losesFeatures) {
        reasons.push_back("level 33 misses detail of " + fixed(full.skippedDetail) + " at column " +
                          std::to_string(full.skippedColumn) + ", row " +
                          std::to_string(full.skippedRow));
    }
    if (!flatLevels.empty()) {
        reasons.push_back("surface area almost zero at level " + levelList(flatLevels));
    }
    // Any reason at all gives Warnings; only the flat-shape case above gives Unusable.
    check.verdict = reasons.empty() ? Verdict::Ok : Verdict::Warnings;
}

}  // namespace

std::string_view gapKindName(GapKind kind) {
    switch (kind) {
        case GapKind::LeftRightSeam:
            return "left/right seam";
        case GapKind::BottomTopSeam:
            return "bottom/top seam";
        case GapKind::BottomPole:
            return "bottom pole";
        case GapKind::TopPole:
            return "top pole";
    }
    // An empty view is returned for a value outside the enumerators, as in verdictName.
    return "";
}

std::string_view verdictName(Verdict verdict) {
    switch (verdict) {
        case Verdict::Ok:
            return "ok";
        case Verdict::Warnings:
            return "warnings";
        case Verdict::Unusable:
            return "unusable";
    }
    return "";
}

SculptCheck checkSculptMap(const ImageBuffer& image, StitchType type) {
    SculptCheck check;
    check.width = image.width;
    check.height = image.height;
    check.type = type;
    // The power-of-two flags are recorded even for a map rejected below, though judge does not
    // read them.
    check.widthPowerOfTwo = isPowerOfTwo(image.width);
    check.heightPowerOfTwo = isPowerOfTwo(image.height);
    // The exact match is required because MapPixels::at reads without bounds checks. A failing map
    // gets only the Unusable verdict and one reason, with no levels or gaps.
    const bool whole =
        image.width > 0 && image.height > 0 &&
        image.pixels.size() == static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    if (!whole) {
        check.verdict = Verdict::Unusable;
        check.reasons.push_back("the map has no pixels");
        return check;
    }
    for (int32_t level : kLevels) {
        check.levels.push_back(checkLevel(image, type, level));
    }
    check.gaps = measureGaps(MapPixels(image), type);
    judge(check);
    return check;
}

}  // namespace kestrel
