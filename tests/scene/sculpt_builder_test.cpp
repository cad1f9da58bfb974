/*
 * Tests the sculpt builder's free functions against hand-worked numbers: the grid of picture
 * indices sampled per level, mesh building from a sculpt map, vertex normals, the profile
 * revolver, range rotation, the axis marker, and rebuilding from peer pictures through a Scene.
 * Most map tests use fillWithCoordinates, whose pixels encode their own column and row, so
 * sampledPixel can read back from a vertex position which pixel it came from. PeerMesh sets up a
 * scene whose images point at peer pictures the test owns, so a test can repaint them and see
 * whether a rebuild copied them again.
 */
#include "viewer/scene/sculpt_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <vector>

#include "tests/support/expect_vec3.h"
#include "viewer/scene/scene.h"

namespace kestrel {
namespace {

// Each pixel names its own column (red) and row from the top (green).
void fillWithCoordinates(ImageBuffer& image, int32_t width, int32_t height) {
    image.width = width;
    image.height = height;
    image.allocatePixels(width, height);
    for (int32_t row = 0; row < height; ++row) {
        for (int32_t col = 0; col < width; ++col) {
            // Shifts bind tighter than |, so red holds the column and green the row; each must
            // stay below 256 to read back, and the fixed blue of 0x80 samples to z = 0.
            image.pixels[static_cast<size_t>(row * width + col)] =
                static_cast<uint32_t>(col | row << 8 | 0x80 << 16);
        }
    }
}

// Column and row with defaulted equality and a stream operator, so EXPECT_EQ can compare and print
// it.
struct Pixel {
    int col;
    int row;
    friend bool operator==(const Pixel&, const Pixel&) = default;
};

std::ostream& operator<<(std::ostream& out, const Pixel& p) {
    return out << "(col " << p.col << ", row " << p.row << ")";
}

// The pixel a vertex of a fillWithCoordinates map was sampled from.
Pixel sampledPixel(const Mesh& mesh, size_t vertex) {
    // Inverts the sampling, in which a channel byte c becomes c / 256 - 0.5: (x + 0.5) * 256
    // recovers red, the column, and y the green row; for example x = -0.40625 gives column 24.
    const Vec3 v = mesh.vertices[vertex];
    return {static_cast<int>((v.x + 0.5f) * 256), static_cast<int>((v.y + 0.5f) * 256)};
}

Pixel tablePixel(const std::vector<int32_t>& table, size_t k, int32_t width) {
    // The table holds flat row-major indices; for example 2081 in a 64-wide map is column 33, row
    // 32.
    return {table[k] % width, table[k] / width};
}

using test::expectNear;

TEST(SampleGridTest, SquareMapsSamplePoleRowsAndWrapTheLastColumn) {
    struct Case {
        int32_t n;
        int32_t side;
        std::vector<int> rows;  // picture row of grid rows 1, 2, ... (as many as listed)
        int columnStep;         // picture column of grid column j is j * columnStep
        int pole;
    };
    // At 64 and n = 33, rows step down by 2 from 61 and columns by 2 with the pole at 32; the 100
    // case has no even column step, so columnStep 0 checks rows only, and only its first eight
    // rows are listed.
    const Case cases[] = {
        {33,
         64,
         {61, 59, 57, 55, 53, 51, 49, 47, 45, 43, 41, 39, 37, 35, 33, 31,
          29, 27, 25, 23, 21, 19, 17, 15, 13, 11, 9,  7,  5,  3,  1},
         2,
         32},
        {17, 64, {59, 55, 51, 47, 43, 39, 35, 31, 27, 23, 19, 15, 11, 7, 3}, 4, 32},
        {9, 64, {55, 47, 39, 31, 23, 15, 7}, 8, 32},
        {33, 100, {96, 93, 90, 87, 84, 81, 78, 74}, 0, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.side << " at " << c.n);
        const auto table = sampleGridIndices(c.n, c.side, c.side);
        const auto n = static_cast<size_t>(c.n);
        ASSERT_EQ(table.size(), n * n);
        for (size_t j = 0; j < n; ++j) {
            // Grid row 0 samples the pole on the bottom picture row, side - 1, and the last grid
            // row samples it on row 0, in every column.
            EXPECT_EQ(tablePixel(table, j, c.side), (Pixel{c.pole, c.side - 1}));
            EXPECT_EQ(tablePixel(table, (n - 1) * n + j, c.side), (Pixel{c.pole, 0}));
        }
        for (size_t i = 1; i <= c.rows.size(); ++i) {
            for (size_t j = 0; j < n; ++j) {
                // The last grid column wraps to picture column 0, closing the seam.
                const int col = j + 1 == n ? 0 : static_cast<int>(j) * c.columnStep;
                if (c.columnStep != 0) {
                    EXPECT_EQ(tablePixel(table, i * n + j, c.side), (Pixel{col, c.rows[i - 1]}));
                } else {
                    EXPECT_EQ(tablePixel(table, i * n + j, c.side).row, c.rows[i - 1]);
                }
            }
        }
    }
}

TEST(SampleGridTest, NonSquareMapWithFewerRowsThanTheGrid) {
    // 10 x 6 at n = 9, worked out by hand: grid rows 0 and 1 both fall on
    // the bottom pole, columns step by 10/8 with the last one wrapping to 0.
    const std::vector<int32_t> expected = {
        55, 55, 55, 55, 55, 55, 55, 55, 55,  // d = 0: pole (col 5, row 5)
        55, 55, 55, 55, 55, 55, 55, 55, 55,  // d = 0 again
        40, 41, 42, 43, 45, 46, 47, 48, 40,  // picture row 4
        30, 31, 32, 33, 35, 36, 37, 38, 30,  // row 3
        20, 21, 22, 23, 25, 26, 27, 28, 20,  // row 2
        20, 21, 22, 23, 25, 26, 27, 28, 20,  // row 2 again
        10, 11, 12, 13, 15, 16, 17, 18, 10,  // row 1
        0,  1,  2,  3,  5,  6,  7,  8,  0,   // row 0
        5,  5,  5,  5,  5,  5,  5,  5,  5,   // d = H: pole (col 5, row 0)
    };
    // Column j samples floor(j * 1.25), so 3.75 gives 3 and 5.0 gives 5, which is why column 4
    // never appears.
    EXPECT_EQ(sampleGridIndices(9, 10, 6), expected);
}

TEST(SampleGridTest, UnusableArguments) {
    // -3, 0, 1 and one past kMaxGridSide each give an empty table.
    for (int32_t n : {-3, 0, 1, kMaxGridSide + 1}) {
        EXPECT_TRUE(sampleGridIndices(n, 64, 64).empty()) << n;
    }
    // Indices no int32 can hold are marked -1 rather than wrapped around.
    const auto huge = sampleGridIndices(9, 100000, 100000);
    // The bottom pole's index, 99999 * 100000 + 50000, exceeds int32 and reads -1, while the top
    // pole, row 0 and column 50000, fits.
    EXPECT_EQ(huge.front(), -1);
    EXPECT_EQ(huge.back(), 50000);
}

TEST(BuildFromSculptTest, SixtyFourSquareAtLevel33) {
    ImageBuffer image;
    fillWithCoordinates(image, 64, 64);
    Mesh mesh;
    ASSERT_EQ(buildFromSculpt(mesh, image, 33), 0);
    ASSERT_EQ(mesh.vertexCount(), 1089);

    for (size_t k = 0; k <= 32; ++k) {
        // Grid rows 0 and 32, vertices 0..32 and 1056..1088, collapse onto the two poles.
        EXPECT_EQ(sampledPixel(mesh, k), (Pixel{32, 63})) << k;
        EXPECT_EQ(sampledPixel(mesh, 1056 + k), (Pixel{32, 0})) << k;
    }
    // Vertex 36 is grid row 1, column 3, so it samples row 61 and column 6; its coordinate is
    // (3/32, 31/32).
    EXPECT_EQ(sampledPixel(mesh, 36), (Pixel{6, 61}));
    EXPECT_EQ(mesh.texCoords[36], (Vec2{0.09375f, 0.96875f}));

    for (size_t i = 0; i < 33; ++i) {
        const size_t first = i * 33;
        const size_t last = first + 32;
        // The seam column 32 repeats column 0's position with s = 1 instead of 0, so the texture
        // wraps without a jump.
        EXPECT_EQ(mesh.vertices[last], mesh.vertices[first]) << i;
        EXPECT_EQ(mesh.texCoords[first].s, 0.0f);
        EXPECT_EQ(mesh.texCoords[last].s, 1.0f);
        EXPECT_EQ(mesh.texCoords[last].t, mesh.texCoords[first].t);
    }
    // t runs from 1 on grid row 0 down to 0 on the last row.
    EXPECT_EQ(mesh.texCoords[0].t, 1.0f);
    EXPECT_EQ(mesh.texCoords[1088].t, 0.0f);

    // The build records the kind, level and source image id on the mesh.
    EXPECT_EQ(mesh.kind, MeshKind::Sculpt);
    EXPECT_EQ(mesh.level, 33);
    EXPECT_EQ(mesh.sculptImageId, image.id);
}

TEST(BuildFromSculptTest, SizesAndTrianglesAtEveryLevel) {
    struct Case {
        int32_t n;
        int32_t vertices;
        int32_t indices;
    };
    // n * n vertices and 6 indices for each of the (n - 1)^2 cells: n = 33 gives 1089 and 32 * 32
    // * 6 = 6144.
    const Case cases[] = {{33, 1089, 6144}, {17, 289, 1536}, {9, 81, 384}};
    // A square, a non-square and an odd-sized map.
    const int32_t sizes[][2] = {{64, 64}, {40, 24}, {7, 130}};
    for (const Case& c : cases) {
        for (const auto& size : sizes) {
            SCOPED_TRACE(testing::Message() << size[0] << "x" << size[1] << " at " << c.n);
            ImageBuffer image;
            fillWithCoordinates(image, size[0], size[1]);
            Mesh mesh;
            ASSERT_EQ(buildFromSculpt(mesh, image, c.n), 0);
            EXPECT_EQ(mesh.vertexCount(), c.vertices);
            EXPECT_EQ(mesh.normalCount(), c.vertices);
            EXPECT_EQ(mesh.texCoordCount(), c.vertices);
            ASSERT_EQ(mesh.indexCount(), c.indices);

            const auto n = static_cast<uint32_t>(c.n);
            const std::vector<uint32_t> firstCell(mesh.indices.begin(), mesh.indices.begin() + 6);
            // Cell k splits into (k, k+1, k+n+1) and (k, k+n+1, k+n); the last cell is at row n-2,
            // column n-2, for example m = 70 at n = 9.
            EXPECT_EQ(firstCell, (std::vector<uint32_t>{0, 1, n + 1, 0, n + 1, n}));
            const uint32_t m = (n - 2) * n + (n - 2);
            const std::vector<uint32_t> lastCell(mesh.indices.end() - 6, mesh.indices.end());
            EXPECT_EQ(lastCell, (std::vector<uint32_t>{m, m + 1, m + n + 1, m, m + n + 1, m + n}));

            const Pixel pole{size[0] / 2, 0};
            // The last vertex is the top pole at column width / 2, row 0, for non-square and odd
            // sizes too.
            EXPECT_EQ(sampledPixel(mesh, mesh.vertices.size() - 1), pole);
            for (size_t k = 0; k < mesh.vertices.size(); ++k) {
                const Pixel p = sampledPixel(mesh, k);
                ASSERT_TRUE(p.col >= 0 && p.col < size[0] && p.row >= 0 && p.row < size[1]) << k;
                const float normal = length(mesh.normals[k]);
                // Each normal is either unit length or exactly zero, where no usable triangle
                // touches the vertex.
                ASSERT_TRUE(normal == 0.0f || std::abs(normal - 1.0f) < 1e-5f) << k;
            }
        }
    }
}

TEST(BuildFromSculptTest, OnePixelMapGivesOnePointWithoutNormals) {
    ImageBuffer image;
    image.width = 1;
    image.height = 1;
    // Red 128, green 64 and blue 255 give (0, -0.25, 0.49609375) for every vertex; all triangles
    // are then degenerate, so every normal stays zero.
    image.pixels = {128u | 64u << 8 | 255u << 16};
    for (int32_t n : kLevels) {
        SCOPED_TRACE(n);
        Mesh mesh;
        ASSERT_EQ(buildFromSculpt(mesh, image, n), 0);
        for (size_t k = 0; k < mesh.vertices.size(); ++k) {
            ASSERT_EQ(mesh.vertices[k], (Vec3{0, -0.25f, 0.49609375f})) << k;
            ASSERT_EQ(mesh.normals[k], (Vec3{0, 0, 0})) << k;
        }
    }
}

TEST(BuildFromSculptTest, MissingPixelsGiveTheCornerPosition) {
    struct Case {
        const char* what;
        int32_t width;
        int32_t height;
        size_t pixelCount;
    };
    const Case cases[] = {
        {"no pixels", 0, 0, 0},
        {"size without pixels", 64, 64, 0},
        {"fewer pixels than the size says", 64, 64, 10},
        {"negative size", -64, 64, 4096},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImageBuffer image;
        image.width = c.width;
        image.height = c.height;
        image.pixels.assign(c.pixelCount, 0x00FFFFFFu);
        Mesh mesh;
        ASSERT_EQ(buildFromSculpt(mesh, image, 17), 0);
        for (const Vec3& v : mesh.vertices) {
            // Whenever the pixels cannot cover the stated size, each vertex is (-0.5, -0.5, -0.5),
            // the position of a zero byte, although the pixels given are 0x00FFFFFF.
            ASSERT_EQ(v, (Vec3{-0.5f, -0.5f, -0.5f}));
        }
    }
}

TEST(BuildFromSculptTest, InvalidLevelLeavesTheMeshAlone) {
    ImageBuffer image;
    fillWithCoordinates(image, 64, 64);
    Mesh mesh;
    buildFromSculpt(mesh, image, 9);
    const std::vector<Vec3> before = mesh.vertices;
    ImageBuffer other;
    for (int32_t n : {1, 0, -33, kMaxGridSide + 1}) {
        // Each invalid level returns -1 before touching the mesh, so the level-9 geometry, level
        // and image id survive even though another image is passed.
        EXPECT_EQ(buildFromSculpt(mesh, other, n), -1) << n;
    }
    EXPECT_EQ(mesh.vertices, before);
    EXPECT_EQ(mesh.level, 9);
    EXPECT_EQ(mesh.sculptImageId, image.id);
}

TEST(BuildFromSculptTest, RebuildKeepsEverythingTheBuilderDoesNotSet) {
    ImageBuffer image;
    fillWithCoordinates(image, 64, 64);
    Mesh mesh;
    buildFromSculpt(mesh, image, 33);
    mesh.move = {1, 2, 3};
    mesh.rotate = {10, 20, 30};
    mesh.scale = {2, 2, 0.5f};
    mesh.peerScale = {0.25f, 1, 4};
    mesh.textureId = 77;
    mesh.drawFlags = DrawNoTexture | 5;
    mesh.selectFlags = kSelectedBit;
    mesh.name = "Renamed";

    // The rebuild rewrites only geometry, kind, level and source; the placement, texture, flags,
    // selection and name set in between come through unchanged.
    ASSERT_EQ(buildFromSculpt(mesh, image, 9), 0);
    EXPECT_EQ(mesh.vertexCount(), 81);
    EXPECT_EQ(mesh.level, 9);
    EXPECT_EQ(mesh.move, (Vec3{1, 2, 3}));
    EXPECT_EQ(mesh.rotate, (Vec3{10, 20, 30}));
    EXPECT_EQ(mesh.scale, (Vec3{2, 2, 0.5f}));
    EXPECT_EQ(mesh.peerScale, (Vec3{0.25f, 1, 4}));
    EXPECT_EQ(mesh.textureId, 77);
    EXPECT_EQ(mesh.drawFlags, DrawNoTexture | 5);
    EXPECT_EQ(mesh.selectFlags, kSelectedBit);
    EXPECT_EQ(mesh.name, "Renamed");
}

TEST(ComputeVertexNormalsTest, SumsUnitTriangleNormalsInTheStatedOrientation) {
    Mesh mesh;
    mesh.allocateArrays(6, 9);
    mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 10}, {10, 0, 0}, {5, 5, 5}};
    mesh.indices = {
        1, 1, 2,  // collapsed: adds nothing
        0, 1, 2,  // (V1 - V0) x (V0 - V2) = (0, 0, -1)
        0, 3, 4,  // a hundred times larger, (0, -100, 0); last in the list
    };
    mesh.normals.assign(6, {9, 9, 9});  // stale values must not survive
    computeVertexNormals(mesh);

    // Vertex 0 sums (0,0,-1) and (0,-1,0) and is normalised to (0, -√½, -√½), so both triangles
    // count equally despite their sizes.
    const float half = std::sqrt(0.5f);
    expectNear(mesh.normals[0], {0, -half, -half});  // unit normals, not area-weighted
    EXPECT_EQ(mesh.normals[1], (Vec3{0, 0, -1}));
    EXPECT_EQ(mesh.normals[2], (Vec3{0, 0, -1}));
    EXPECT_EQ(mesh.normals[3], (Vec3{0, -1, 0}));
    EXPECT_EQ(mesh.normals[4], (Vec3{0, -1, 0}));
    // Vertex 5 is in no triangle, so its stale value is cleared to zero.
    EXPECT_EQ(mesh.normals[5], (Vec3{0, 0, 0}));
}

TEST(ComputeVertexNormalsTest, TinyTrianglesBelowTheThresholdAddNothing) {
    struct Case {
        float side;  // the triangle's normal has length side * side
        Vec3 normal;
    };
    // A right triangle with legs of length side has a cross product of length side²: 1e-12 adds
    // nothing, while 1e-10 still counts.
    const Case cases[] = {{1e-6f, {0, 0, 0}}, {1e-5f, {0, 0, -1}}, {1.0f, {0, 0, -1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        Mesh mesh;
        mesh.allocateArrays(3, 3);
        mesh.vertices = {{0, 0, 0}, {c.side, 0, 0}, {c.side, c.side, 0}};
        mesh.indices = {0, 1, 2};
        computeVertexNormals(mesh);
        expectNear(mesh.normals[0], c.normal);
    }
}

TEST(ComputeVertexNormalsTest, IndicesPastTheVerticesAreSkipped) {
    Mesh mesh;
    mesh.allocateArrays(3, 6);
    mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    // The second triangle names vertex 7 of 3 and contributes nothing, so vertex 0 keeps only the
    // first normal.
    mesh.indices = {0, 1, 2, 0, 1, 7};
    computeVertexNormals(mesh);
    EXPECT_EQ(mesh.normals[0], (Vec3{0, 0, -1}));
}

TEST(RevolveProfileTest, SizesWithoutPoints) {
    Mesh mesh;
    // Null points return only the sizes, packed as vertices * 65536 + indices: 5 points at step 8
    // give two poles plus 3 rings of 46 slots, 140 vertices, and 270 triangles, 810 indices.
    EXPECT_EQ(revolveProfile(mesh, 5, nullptr, 8), 140 * 65536 + 810);
    EXPECT_EQ(revolveProfile(mesh, 3, nullptr, 90), 7 * 65536 + 24);
    EXPECT_EQ(mesh.vertexCount(), 0);
    // Sizes that cannot be packed, and steps that would divide by zero.
    EXPECT_EQ(revolveProfile(mesh, 1000000, nullptr, 1), 0);
    EXPECT_EQ(revolveProfile(mesh, 5, nullptr, 0), 0);
    EXPECT_EQ(revolveProfile(mesh, 5, nullptr, -8), 0);
}

TEST(RevolveProfileTest, InvalidArgumentsChangeNothing) {
    const Vec3 profile[5] = {{0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {1, -1, 0}, {0, -1, 0}};
    Mesh mesh;
    mesh.allocateArrays(140, 810);
    mesh.vertices.assign(140, {3, 3, 3});
    mesh.normals.assign(140, {4, 4, 4});
    mesh.indices.assign(810, 5);
    struct Case {
        int32_t points;
        int32_t step;
    };
    // A step of 7, two or fewer points, and zero or negative steps each return 0 with every array
    // untouched.
    for (Case c : {Case{5, 7}, Case{2, 8}, Case{0, 8}, Case{-4, 8}, Case{5, 0}, Case{5, -8}}) {
        SCOPED_TRACE(testing::Message() << c.points << " points, step " << c.step);
        EXPECT_EQ(revolveProfile(mesh, c.points, profile, c.step), 0);
        EXPECT_EQ(mesh.vertices, std::vector<Vec3>(140, {3, 3, 3}));
        EXPECT_EQ(mesh.normals, std::vector<Vec3>(140, {4, 4, 4}));
        EXPECT_EQ(mesh.indices, std::vector<uint32_t>(810, 5));
    }
}

TEST(RevolveProfileTest, RingsAndCapsOfASmallProfile) {
    // Four points at 90 degrees: two rings of five slots between the caps.
    const Vec3 profile[4] = {{0, 1, 0}, {1, 0.5f, 0}, {2, -0.5f, 0}, {0, -1, 0}};
    Mesh mesh;
    mesh.allocateArrays(12, 48);
    ASSERT_EQ(revolveProfile(mesh, 4, profile, 90), 0);

    // Profile points 0 and 3 become the poles at vertices 0 and 11; each ring turns its point
    // about Y, +X going to -Z at 90 degrees, and slot 4 repeats slot 0 to close the seam.
    EXPECT_EQ(mesh.vertices[0], (Vec3{0, 1, 0}));
    EXPECT_EQ(mesh.vertices[11], (Vec3{0, -1, 0}));
    const Vec3 firstRing[5] = {
        {1, 0.5f, 0}, {0, 0.5f, -1}, {-1, 0.5f, 0}, {0, 0.5f, 1}, {1, 0.5f, 0}};
    for (size_t s = 0; s < 5; ++s) {
        SCOPED_TRACE(s);
        expectNear(mesh.vertices[1 + s], firstRing[s]);
        expectNear(mesh.vertices[6 + s], {2 * firstRing[s].x, -0.5f, 2 * firstRing[s].z});
    }

    // The top cap fans from vertex 0 over ring 0, and the bottom cap fans from 11 over ring 1 in
    // reverse order.
    const std::vector<uint32_t> expected = {
        0,  1,  2, 0,  2, 3, 0,  3,  4, 0,  4, 5,   // top cap
        1,  7,  2, 1,  6, 7, 2,  8,  3, 2,  7, 8,   // ring 0 to ring 1
        3,  9,  4, 3,  8, 9, 4,  10, 5, 4,  9, 10,  //
        11, 10, 9, 11, 9, 8, 11, 8,  7, 11, 7, 6,   // bottom cap
    };
    EXPECT_EQ(mesh.indices, expected);

    // The side of a widening ring: normals lean outward-down or inward-up,
    // but all are unit vectors, the poles included.
    for (size_t k = 0; k < 12; ++k) {
        EXPECT_NEAR(length(mesh.normals[k]), 1.0f, 1e-5f) << k;
    }
}

TEST(RevolveProfileTest, WritesStopAtTheAllocatedArrays) {
    const Vec3 profile[5] = {{0, 1.7f, 0}, {0.3f, 1.3f, 0}, {0.1f, 1.3f, 0}, {0.1f, 0.2f, 0}, {}};
    Mesh full;
    full.allocateArrays(140, 810);
    // The full arrays fit exactly; the smaller allocation gets the same leading values, because
    // writes stop at its counts, which stay unchanged.
    ASSERT_EQ(revolveProfile(full, 5, profile, 8), 0);

    Mesh part;
    part.allocateArrays(100, 300);
    ASSERT_EQ(revolveProfile(part, 5, profile, 8), 0);
    ASSERT_EQ(part.vertexCount(), 100);
    ASSERT_EQ(part.indexCount(), 300);
    EXPECT_TRUE(std::equal(part.vertices.begin(), part.vertices.end(), full.vertices.begin()));
    EXPECT_TRUE(std::equal(part.indices.begin(), part.indices.end(), full.indices.begin()));

    // A huge point count with small arrays ends as soon as they are full.
    std::vector<Vec3> many(100000, {1, 0, 0});
    Mesh tiny;
    tiny.allocateArrays(10, 30);
    // 100000 points would need far more room; the call still returns 0 and the vertex count stays
    // 10.
    EXPECT_EQ(revolveProfile(tiny, static_cast<int32_t>(many.size()), many.data(), 8), 0);
    EXPECT_EQ(tiny.vertexCount(), 10);

    Mesh none;
    // An unallocated mesh stays empty and still returns 0.
    EXPECT_EQ(revolveProfile(none, 5, profile, 8), 0);
    EXPECT_EQ(none.vertexCount(), 0);
}

TEST(RotateVertexRangeTest, TurnsOnlyTheRange) {
    Mesh mesh;
    mesh.allocateArrays(3, 0);
    mesh.vertices = {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}};
    mesh.normals = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}};
    // The range 1..2 turns only vertex 1: 90 degrees about Z takes (1,2,3) to (-2,1,3) and (0,1,0)
    // to (-1,0,0).
    ASSERT_TRUE(rotateVertexRange(mesh, 1, 2, {0, 0, 1}, 90));
    EXPECT_EQ(mesh.vertices[0], (Vec3{1, 2, 3}));
    expectNear(mesh.vertices[1], {-2, 1, 3});
    expectNear(mesh.normals[1], {-1, 0, 0});
    EXPECT_EQ(mesh.vertices[2], (Vec3{1, 2, 3}));

    // About X, 90 degrees takes (y, z) to (-z, y): (1,2,3) becomes (1,-3,2) and (0,1,0) becomes
    // (0,0,1).
    ASSERT_TRUE(rotateVertexRange(mesh, 0, 3, {1, 0, 0}, 90));
    expectNear(mesh.vertices[0], {1, -3, 2});
    expectNear(mesh.normals[2], {0, 0, 1});
    EXPECT_TRUE(rotateVertexRange(mesh, 3, 3, {1, 0, 0}, 90));  // empty range
}

TEST(RotateVertexRangeTest, InvalidRangesChangeNothing) {
    Mesh mesh;
    mesh.allocateArrays(4, 0);
    mesh.vertices.assign(4, {1, 2, 3});
    // A reversed range, a negative start and an end past the four vertices are each refused before
    // any vertex moves; an empty mesh refuses even 0..0.
    const int32_t ranges[][2] = {{2, 1}, {-1, 2}, {0, 5}};
    for (const auto& r : ranges) {
        EXPECT_FALSE(rotateVertexRange(mesh, r[0], r[1], {0, 0, 1}, 90)) << r[0] << ".." << r[1];
    }
    EXPECT_EQ(mesh.vertices, std::vector<Vec3>(4, {1, 2, 3}));
    Mesh empty;
    EXPECT_FALSE(rotateVertexRange(empty, 0, 0, {0, 0, 1}, 90));
}

TEST(AxisMarkerTest, ThreeShortArrowsAlongMinusXPlusYPlusZ) {
    Mesh mesh;
    mesh.textureId = 4;
    // Three arrows of 140 vertices and 810 indices each, the sizes revolveProfile reports for 5
    // points at step 8.
    ASSERT_EQ(buildAxisMarker(mesh), 0);
    EXPECT_EQ(mesh.kind, MeshKind::AxisMarker);
    EXPECT_EQ(mesh.vertexCount(), 420);
    EXPECT_EQ(mesh.normalCount(), 420);
    ASSERT_EQ(mesh.indexCount(), 2430);
    // drawFlags becomes the default plus DrawNoTexture, while the texture id is left as it was.
    EXPECT_EQ(mesh.drawFlags, kDefaultDrawFlags | DrawNoTexture);
    EXPECT_EQ(mesh.textureId, 4);

    expectNear(mesh.vertices[0], {-0.17f, 0, 0});
    expectNear(mesh.vertices[140], {0, 0.17f, 0});
    expectNear(mesh.vertices[280], {0, 0, 0.17f});
    // Each arrow's last vertex is the origin, its foot.
    for (size_t last : {139, 279, 419}) {
        expectNear(mesh.vertices[last], {0, 0, 0});
    }

    for (size_t third = 0; third < 3; ++third) {
        SCOPED_TRACE(third);
        for (size_t k = 0; k < 810; ++k) {
            // Each arrow repeats the first arrow's indices shifted by 140 per arrow.
            ASSERT_EQ(mesh.indices[third * 810 + k], mesh.indices[k] + 140 * third) << k;
        }
        for (size_t k = 0; k < 140; ++k) {
            ASSERT_NEAR(length(mesh.normals[third * 140 + k]), 1.0f, 1e-5f) << k;
        }
    }
    // The tip normal lies on the arrow's axis; the other arrows' normals are
    // the +Y arrow's turned like their positions (and not scaled).
    const Vec3 tip = mesh.normals[140];
    EXPECT_NEAR(std::abs(tip.y), 1.0f, 1e-5f);
    for (size_t k = 0; k < 140; ++k) {
        const Vec3 n = mesh.normals[140 + k];
        // Mapping (x,y,z) to (-y,x,z) turns the +Y arrow into -X, and (x,-z,y) turns it into +Z,
        // matching the positions checked above.
        expectNear(mesh.normals[k], {-n.y, n.x, n.z});
        expectNear(mesh.normals[280 + k], {n.x, -n.z, n.y});
    }
}

// A peer picture whose every pixel is one colour, in the peer's device order.
std::vector<uint32_t> peerPicture(uint32_t word) {
    // Loading swaps red and blue back, as the later check that pixels[0] reads 0x00ABCDEF shows.
    return std::vector<uint32_t>(kPeerImageSide * kPeerImageSide, swapRedBlue(word));
}

// Repaints a peer picture in place: the image keeps pointing at it.
void repaint(std::vector<uint32_t>& picture, uint32_t word) {
    std::fill(picture.begin(), picture.end(), swapRedBlue(word));
}

struct PeerMesh {
    Scene scene;
    // The images keep pointers into these vectors, so repainting them changes what the next load
    // copies.
    std::vector<uint32_t> sculptPeer = peerPicture(0x000000FFu);
    std::vector<uint32_t> texturePeer = peerPicture(0x00123456u);
    Mesh* mesh = nullptr;
    ImageBuffer* sculpt = nullptr;
    ImageBuffer* texture = nullptr;

    PeerMesh() {
        sculpt = scene.findImage(scene.createImage());
        // peerPixels is set before loadPeerImage, which copies from it and keeps the path.
        sculpt->peerPixels = sculptPeer.data();
        sculpt->loadPeerImage("item.drp");
        texture = scene.findImage(scene.createImage());
        texture->peerPixels = texturePeer.data();
        texture->loadPeerImage("skin.drp");
        mesh = scene.findMesh(scene.createMesh());
        // Built at level 33; the texture id is attached afterwards.
        buildFromSculpt(*mesh, *sculpt, 33);
        mesh->textureId = texture->id;
    }
};

TEST(RebuildFromSourcesTest, RecopiesThePeerPicturesAndBuildsAtTheMeshLevel) {
    PeerMesh f;
    // Word 0x000000FF is red 255 only, so each vertex is (255/256 - 0.5, -0.5, -0.5).
    EXPECT_EQ(f.mesh->vertices[500], (Vec3{0.49609375f, -0.5f, -0.5f}));
    f.mesh->move = {1, 2, 3};
    f.mesh->rotate = {0, 90, 0};
    repaint(f.sculptPeer, 0x00FF0000u);
    repaint(f.texturePeer, 0x00ABCDEFu);

    // The rebuild uses the mesh's own level, 17, giving 289 vertices; the repainted blue-255
    // sculpt moves every vertex to (-0.5, -0.5, 0.49609375), and the texture is copied again with
    // its path and placement kept.
    f.mesh->level = 17;
    ASSERT_EQ(rebuildFromSources(*f.mesh, f.scene), 0);
    EXPECT_EQ(f.mesh->vertexCount(), 289);
    EXPECT_EQ(f.mesh->vertices[100], (Vec3{-0.5f, -0.5f, 0.49609375f}));
    EXPECT_EQ(f.texture->pixels[0], 0x00ABCDEFu);
    EXPECT_EQ(f.texture->path, "skin.drp");
    EXPECT_EQ(f.sculpt->path, "item.drp");
    EXPECT_EQ(f.mesh->textureId, f.texture->id);
    EXPECT_EQ(f.mesh->move, (Vec3{1, 2, 3}));
    EXPECT_EQ(f.mesh->rotate, (Vec3{0, 90, 0}));
}

TEST(RebuildFromSourcesTest, RefusesWithoutChangingAnything) {
    struct Case {
        const char* what;
        void (*spoil)(PeerMesh&);
    };
    const Case cases[] = {
        {"not built", [](PeerMesh& p) { p.mesh->kind = MeshKind::Empty; }},
        {"axis marker", [](PeerMesh& p) { p.mesh->kind = MeshKind::AxisMarker; }},
        {"sculpt image gone", [](PeerMesh& p) { p.scene.removeImage(p.mesh->sculptImageId); }},
        {"no sculpt image", [](PeerMesh& p) { p.mesh->sculptImageId = -1; }},
        {"level out of range", [](PeerMesh& p) { p.mesh->level = 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PeerMesh p;
        repaint(p.sculptPeer, 0x00FF0000u);  // a rebuild would show this
        repaint(p.texturePeer, 0x00ABCDEFu);
        const std::vector<Vec3> before = p.mesh->vertices;
        c.spoil(p);
        // Each spoiled precondition returns -1 before anything is copied again, so the vertices
        // and the texture's first copy remain.
        EXPECT_EQ(rebuildFromSources(*p.mesh, p.scene), -1);
        EXPECT_EQ(p.mesh->vertices, before);
        EXPECT_EQ(p.texture->pixels[0], 0x00123456u);
    }
}

}  // namespace
}  // namespace kestrel
