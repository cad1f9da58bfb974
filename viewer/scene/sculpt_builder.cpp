/*
 * Builds mesh geometry on the CPU. A sculpt map becomes an n x n vertex grid whose positions come
 * from pixel words, with texture coordinates, two triangles per cell and normals; a profile
 * revolved about Y becomes the axis marker. buildFromSculpt sizes the arrays to n * n vertices and
 * 6 * (n - 1)^2 indices, then fills positions, texture coordinates, indices and normals in that
 * order, and all of them share the vertex order i * n + j. rebuildFromSources refreshes the
 * Scene's images before rebuilding. buildAxisMarker sizes its arrays for three arrows, revolves
 * one arrow and copies it twice.
 */
#include "viewer/scene/sculpt_builder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "viewer/scene/grid_normals.h"
#include "viewer/scene/scene.h"

namespace kestrel {
namespace {

// Grid sides run from 2 to kMaxGridSide. Below 2 there is no cell, and the upper bound keeps j
// inside the fixed kMaxGridSide arrays in samplePositions and writeGridTexCoords.
bool validGridSide(int32_t n) {
    return n >= 2 && n <= kMaxGridSide;
}

// Unit normals of the first `vertexLimit` vertices from the first
// `triangleLimit` triangles; a triangle naming a vertex past the limit is
// skipped, so a short or inconsistent index list never reads out of bounds.
void accumulateNormals(Mesh& mesh, size_t vertexLimit, size_t triangleLimit) {
    // Both limits are clamped to the arrays actually present, so callers may pass totals the mesh
    // was not sized for. Normals past the limit keep whatever they held.
    vertexLimit = std::min({vertexLimit, mesh.vertices.size(), mesh.normals.size()});
    triangleLimit = std::min(triangleLimit, mesh.indices.size() / 3);
    // Sums restart from zero on each call. A vertex that no usable triangle touches ends as (0, 0,
    // 0), because the last loop leaves short sums undivided.
    std::fill_n(mesh.normals.begin(), vertexLimit, Vec3{0, 0, 0});
    for (size_t t = 0; t < triangleLimit; ++t) {
        const uint32_t i0 = mesh.indices[3 * t];
        const uint32_t i1 = mesh.indices[3 * t + 1];
        const uint32_t i2 = mesh.indices[3 * t + 2];
        if (i0 >= vertexLimit || i1 >= vertexLimit || i2 >= vertexLimit) {
            continue;
        }
        const Vec3 v0 = mesh.vertices[i0];
        const Vec3 n = cross(subtract(mesh.vertices[i1], v0), subtract(v0, mesh.vertices[i2]));
        const float len = length(n);
        // Collapsed triangles (the poles of a sculpt mesh) contribute nothing.
        if (static_cast<double>(len) < kMinNormalLength) {
            continue;
        }
        // Each face normal is made unit length before it is added, so a large triangle weighs no
        // more than a small one at a shared vertex.
        const Vec3 unit{n.x / len, n.y / len, n.z / len};
        for (uint32_t k : {i0, i1, i2}) {
            Vec3& sum = mesh.normals[k];
            sum = {sum.x + unit.x, sum.y + unit.y, sum.z + unit.z};
        }
    }
    for (size_t k = 0; k < vertexLimit; ++k) {
        Vec3& v = mesh.normals[k];
        const float len = length(v);
        // A sum below kMinNormalLength, for example from opposite faces cancelling, is left as it
        // is rather than divided by almost zero.
        if (static_cast<double>(len) >= kMinNormalLength) {
            v = {v.x / len, v.y / len, v.z / len};
        }
    }
}

float gridCoordinate(int32_t step, int32_t n) {
    // Gives u or v for one step out of n - 1 steps. For n = 3 the steps give 0, 0.5 and 1, and no
    // value exceeds 1.
    const float value = static_cast<float>(step) / static_cast<float>(n - 1);
    return value >= 1.0f ? 1.0f : value;
}

// The grid's positions as sampleGridIndices would place them, with each
// grid row's and column's sample worked out once rather than per vertex.
void samplePositions(Vec3* out, const ImageBuffer& image, int32_t n, const StitchOptions& stitch) {
    // The array index uses rowStart = w * (h - 1 - row) because pixel rows are stored top row
    // first while grid rows count from the bottom. Example: a 64 x 64 map whose array holds only
    // 100 words reads indices 0..99, and every other vertex gets the fallback position.
    const int64_t w = image.width;
    const int64_t h = image.height;
    // Only pixels that both the stated size and the pixel array hold are read.
    const int64_t stated = w > 0 && h > 0 ? w * h : 0;
    const int64_t available = std::min(stated, static_cast<int64_t>(image.pixels.size()));
    const uint32_t* pixels = image.pixels.data();
    auto positionAt = [&](int64_t column, int64_t rowStart) {
        const int64_t index = rowStart + column;
        // An index no image can hold samples nothing (position -0.5, -0.5, -0.5).
        const bool readable = column >= 0 && index >= 0 &&
                              index <= std::numeric_limits<int32_t>::max() && index < available;
        Vec3 v = sculptPosition(readable ? pixels[index] : 0u);
        if (stitch.mirror) {
            v.x = -v.x;
        }
        return v;
    };

    // Columns depend only on j, so each is computed once per build instead of once per row.
    std::array<int64_t, kMaxGridSide> columns;
    for (int32_t j = 0; j < n; ++j) {
        columns[static_cast<size_t>(j)] = gridColumn(j, n, w, stitch.type);
    }
    const int64_t poleColumn = gridPoleColumn(w, stitch.type);
    for (int32_t i = 0; i < n; ++i) {
        const GridRow at = gridRow(i, n, h, stitch.type);
        const int64_t rowStart = w * (h - 1 - at.row);
        Vec3* row = out + static_cast<size_t>(i) * static_cast<size_t>(n);
        // gridRow marks pole rows. One sample from poleColumn fills all n vertices of such a row,
        // so they coincide and the triangles along that row collapse.
        if (at.pole) {
            std::fill_n(row, n, positionAt(poleColumn, rowStart));
            continue;
        }
        for (int32_t j = 0; j < n; ++j) {
            row[j] = positionAt(columns[static_cast<size_t>(j)], rowStart);
        }
    }
}

void writeGridTexCoords(Vec2* out, int32_t n) {
    std::array<float, kMaxGridSide> steps;
    for (int32_t k = 0; k < n; ++k) {
        steps[static_cast<size_t>(k)] = gridCoordinate(k, n);
    }
    for (int32_t i = 0; i < n; ++i) {
        // v counts down as grid row i counts up. For n = 3, row 0 gets v = 1 and row 2 gets v = 0,
        // while u runs 0, 0.5, 1 along each row.
        const float t = steps[static_cast<size_t>(n - 1 - i)];
        for (int32_t j = 0; j < n; ++j) {
            *out++ = {steps[static_cast<size_t>(j)], t};
        }
    }
}

// Two triangles per grid cell; `reversed` turns each around.
void writeGridIndices(uint32_t* out, int32_t n, bool reversed) {
    // m = i * n + j is the cell's corner at grid row i, column j. For n = 3 the first cell gives
    // (0, 1, 4) and (0, 4, 3), or (0, 4, 1) and (0, 3, 4) when reversed.
    const auto row = static_cast<uint32_t>(n);
    for (uint32_t i = 0; i + 1 < row; ++i) {
        for (uint32_t j = 0; j + 1 < row; ++j) {
            const uint32_t m = i * row + j;
            const uint32_t right = m + 1;
            const uint32_t across = m + row + 1;
            const uint32_t up = m + row;
            out[0] = m;
            out[1] = reversed ? across : right;
            out[2] = reversed ? right : across;
            out[3] = m;
            out[4] = reversed ? up : across;
            out[5] = reversed ? across : up;
            out += 6;
        }
    }
}

}  // namespace

// The low byte gives x, the next byte y and the third z; the top byte is ignored. A channel of 0
// maps to -0.5 and 255 maps to 0.49609375.
Vec3 sculptPosition(uint32_t p) {
    return {static_cast<float>(p & 255u) / 256.0f - 0.5f,
            static_cast<float>((p >> 8) & 255u) / 256.0f - 0.5f,
            static_cast<float>((p >> 16) & 255u) / 256.0f - 0.5f};
}

std::vector<int32_t> sampleGridIndices(int32_t n, int32_t width, int32_t height, StitchType type) {
    if (!validGridSide(n)) {
        return {};
    }
    const int64_t w = width;
    const int64_t h = height;
    std::vector<int32_t> table;
    table.reserve(static_cast<size_t>(n) * static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) {
        for (int64_t j = 0; j < n; ++j) {
            const GridSample at = gridSample(i, j, n, w, h, type);
            // This is the same bottom-up formula samplePositions uses, so the table names the
            // pixel each vertex reads. Only a negative column, or an index outside 0..INT32_MAX,
            // becomes -1. Whether the index lies inside this picture is left to whoever reads the
            // table.
            const int64_t index = w * (h - 1 - at.row) + at.column;
            // An index no image can hold samples nothing (position -0.5, -0.5, -0.5).
            const bool representable =
                at.column >= 0 && index >= 0 && index <= std::numeric_limits<int32_t>::max();
            table.push_back(representable ? static_cast<int32_t>(index) : -1);
        }
    }
    return table;
}

int32_t buildFromSculpt(Mesh& mesh, const ImageBuffer& image, int32_t n) {
    if (!validGridSide(n)) {
        return -1;
    }
    const auto side = static_cast<size_t>(n);
    const size_t vertexCount = side * side;
    // For n = 33 this gives 1089 vertices and 6 * 32 * 32 = 6144 indices. At kMaxGridSide, 1050625
    // vertices and 6291456 indices still fit the int32 arguments of allocateArrays.
    const size_t indexCount = 6 * (side - 1) * (side - 1);
    // A rebuild at the same level overwrites every element in place.
    if (mesh.vertices.size() != vertexCount || mesh.normals.size() != vertexCount ||
        mesh.texCoords.size() != vertexCount || mesh.indices.size() != indexCount) {
        mesh.allocateArrays(n * n, static_cast<int32_t>(indexCount));
    }
    // Positions must be written before computeGridNormals reads them. computeGridNormals gets the
    // same winding flag as the indices.
    samplePositions(mesh.vertices.data(), image, n, mesh.stitch);
    writeGridTexCoords(mesh.texCoords.data(), n);
    // Mirroring turns every triangle around, and so does inverting: together
    // they cancel, and the outside stays the side the winding marks.
    writeGridIndices(mesh.indices.data(), n, mesh.stitch.mirror != mesh.stitch.invert);
    computeGridNormals(mesh.vertices.data(), mesh.normals.data(), n,
                       mesh.stitch.mirror != mesh.stitch.invert);
    // Kind, level and sculptImageId are set only after a successful build. rebuildFromSources
    // later relies on them to find the image and the level again.
    mesh.kind = MeshKind::Sculpt;
    mesh.level = n;
    mesh.sculptImageId = image.id;
    return 0;
}

void computeVertexNormals(Mesh& mesh) {
    accumulateNormals(mesh, mesh.vertices.size(), mesh.indices.size() / 3);
}

int32_t rebuildFromSources(Mesh& mesh, Scene& scene) {
    // These checks leave buildFromSculpt nothing to refuse, so its 0 is what this returns.
    if (mesh.kind != MeshKind::Sculpt || !validGridSide(mesh.level)) {
        return -1;
    }
    ImageBuffer* sculpt = scene.findImage(mesh.sculptImageId);
    ImageBuffer* texture = scene.findImage(mesh.textureId);
    // A missing texture is skipped. A missing sculpt image returns before any refresh, so nothing
    // is changed.
    if (!sculpt) {
        return -1;
    }
    // Copies: a file refresh rewrites the image's own path.
    sculpt->refreshImage(std::string(sculpt->path));
    if (texture) {
        texture->refreshImage(std::string(texture->path));
    }
    return buildFromSculpt(mesh, *sculpt, mesh.level);
}

int32_t revolveProfile(Mesh& mesh, int32_t pointCount, const Vec3* points, int32_t stepDegrees) {
    // Refusing a step of 0 here keeps 360 / stepDegrees from dividing by zero.
    if (stepDegrees <= 0) {
        return 0;
    }
    const int64_t a = pointCount;
    // Example with the axis marker: 5 points at 8 degrees give k = 45, vertexTotal = 3 * 46 + 2 =
    // 140 and indexTotal = 6 * 45 * 3 = 810. The two end points are single apexes, and each middle
    // point becomes a ring of k + 1 slots. There is a fan of k triangles at each end and 2k
    // triangles per band between rings.
    const int64_t k = 360 / stepDegrees;
    const int64_t vertexTotal = (a - 2) * (k + 1) + 2;
    const int64_t indexTotal = 6 * k * (a - 2);
    if (!points) {
        // The vertex count goes in the high 16 bits and the index count in the low bits, so 140 *
        // 65536 + 810 = 9175850. A negative total, or a result past int32, gives 0. The query
        // skips the divisibility and point-count checks that follow.
        const int64_t packed = vertexTotal * 65536 + indexTotal;
        const bool fits =
            vertexTotal >= 0 && indexTotal >= 0 && packed <= std::numeric_limits<int32_t>::max();
        return fits ? static_cast<int32_t>(packed) : 0;
    }
    if (360 % stepDegrees != 0 || a < 3) {
        return 0;
    }

    const auto vertexLimit = static_cast<int64_t>(mesh.vertices.size());
    // Writes past the allocated vertices are dropped, so an array smaller than vertexTotal is
    // filled only as far as it reaches.
    auto putVertex = [&](int64_t at, Vec3 v) {
        if (at < vertexLimit) {
            mesh.vertices[static_cast<size_t>(at)] = v;
        }
    };
    const Matrix4 turn = matrixRotationY(static_cast<float>(stepDegrees) * kDegreesToRadians);
    putVertex(0, points[0]);
    int64_t at = 1;
    for (int64_t q = 1; q <= a - 2 && at < vertexLimit; ++q) {
        // Each ring by repeated turning, so its last slot repeats the first up to rounding.
        Vec3 point = points[q];
        for (int64_t s = 0; s <= k; ++s) {
            putVertex(at++, point);
            point = transformCoord(point, turn);
        }
    }
    // The end apex is placed by formula at vertexTotal - 1, even when the ring loop stopped early.
    // putVertex drops it when that slot is beyond the array.
    putVertex(vertexTotal - 1, points[a - 1]);

    const auto indexLimit = static_cast<int64_t>(mesh.indices.size());
    int64_t written = 0;
    // written keeps counting past the end, and only the stores past indexLimit are dropped.
    auto putTriangle = [&](int64_t v0, int64_t v1, int64_t v2) {
        for (int64_t v : {v0, v1, v2}) {
            if (written < indexLimit) {
                mesh.indices[static_cast<size_t>(written)] = static_cast<uint32_t>(v);
            }
            ++written;
        }
    };
    const int64_t last = vertexTotal - 1;
    // The start fan joins apex 0 to neighbouring slots of the first ring, which occupies slots
    // 1..k + 1.
    for (int64_t s = 0; s < k; ++s) {
        putTriangle(0, s + 1, s + 2);
    }
    // There are a - 3 bands, one for each pair of neighbouring rings. Ring q starts at 1 + q * (k
    // + 1), and g and h are the same slot on ring q and ring q + 1.
    for (int64_t q = 0; q + 4 <= a && written < indexLimit; ++q) {
        for (int64_t s = 0; s < k; ++s) {
            const int64_t g = 1 + q * (k + 1) + s;
            const int64_t h = g + k + 1;
            putTriangle(g, h + 1, g + 1);
            putTriangle(g, h, h + 1);
        }
    }
    for (int64_t s = 0; s < k; ++s) {
        // The end fan uses the last ring, which occupies last - k - 1 .. last - 1, walked down
        // from last - 1.
        putTriangle(last, last - s - 1, last - s - 2);
    }

    // Normals cover only what was filled. When buildAxisMarker allocates 420 vertices, just the
    // first 140 are computed.
    accumulateNormals(mesh, static_cast<size_t>(std::min(vertexTotal, vertexLimit)),
                      static_cast<size_t>(std::min(indexTotal, indexLimit) / 3));
    return 0;
}

bool rotateVertexRange(Mesh& mesh, int32_t first, int32_t end, Vec3 axis, float angleDegrees) {
    // first == end is an accepted empty range and changes nothing.
    if (first > end || first < 0 || end > mesh.vertexCount() || mesh.vertices.empty()) {
        return false;
    }
    const Matrix4 turn = matrixRotationAxis(axis, angleDegrees * kDegreesToRadians);
    for (auto k = static_cast<size_t>(first); k < static_cast<size_t>(end); ++k) {
        mesh.vertices[k] = transformCoord(mesh.vertices[k], turn);
        // Normals are turned by the same matrix so that they follow the turned positions. When
        // there are fewer normals than vertices, only the existing normals are turned.
        if (k < mesh.normals.size()) {
            mesh.normals[k] = transformCoord(mesh.normals[k], turn);
        }
    }
    return true;
}

int32_t buildAxisMarker(Mesh& mesh) {
    // These are revolveProfile's totals for this five-point profile at 8 degrees, so one arrow
    // fills exactly one third of each array.
    constexpr int32_t kArrowVertices = 140;
    constexpr int32_t kArrowIndices = 810;
    // x is the radius and y the height. The tip sits at 1.7, a head of radius 0.3 sits at 1.3, and
    // a shaft of radius 0.1 runs from 1.3 down to 0.2 and closes at the origin.
    constexpr Vec3 kProfile[] = {
        {0.0f, 1.7f, 0.0f}, {0.3f, 1.3f, 0.0f}, {0.1f, 1.3f, 0.0f}, {0.1f, 0.2f, 0.0f}, {0, 0, 0}};

    mesh.allocateArrays(3 * kArrowVertices, 3 * kArrowIndices);
    mesh.kind = MeshKind::AxisMarker;
    revolveProfile(mesh, 5, kProfile, 8);

    // Three copies of the +Y arrow; the first turned to -X, the third to +Z.
    for (int32_t copy = 1; copy < 3; ++copy) {
        // Copy c takes vertex slots from c * 140, and its indices are shifted by the same amount
        // to name its own vertices. For example, index 0 of the second arrow becomes 140.
        const auto vertexOffset = static_cast<size_t>(copy * kArrowVertices);
        std::copy_n(mesh.vertices.begin(), kArrowVertices, mesh.vertices.begin() + vertexOffset);
        std::copy_n(mesh.normals.begin(), kArrowVertices, mesh.normals.begin() + vertexOffset);
        std::transform(mesh.indices.begin(), mesh.indices.begin() + kArrowIndices,
                       mesh.indices.begin() + copy * kArrowIndices, [vertexOffset](uint32_t v) {
                           return v + static_cast<uint32_t>(vertexOffset);
                       });
    }
    // Turning happens after copying, so the middle copy keeps the original +Y direction.
    rotateVertexRange(mesh, 0, kArrowVertices, {0, 0, 1}, 90.0f);
    rotateVertexRange(mesh, 2 * kArrowVertices, 3 * kArrowVertices, {1, 0, 0}, 90.0f);

    // Only positions are scaled; a uniform scale leaves normal directions unchanged. After
    // scaling, each tip sits 0.17 from the origin.
    const Matrix4 shrink = matrixScaling(0.1f, 0.1f, 0.1f);
    if (mesh.vertexCount() >= 3 * kArrowVertices) {
        for (size_t k = 0; k < 3 * kArrowVertices; ++k) {
            mesh.vertices[k] = transformCoord(mesh.vertices[k], shrink);
        }
    }
    mesh.drawFlags |= DrawNoTexture;
    return 0;
}

}  // namespace kestrel
