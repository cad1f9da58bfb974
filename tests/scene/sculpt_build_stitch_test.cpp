// The sculpt build under every stitching option: the winding and normals of
// mirrored and inverted meshes, and the build against the plain reference
// build bit for bit, on the example maps and on random ones.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tests/support/reference_sculpt_build.h"
#include "viewer/scene/sculpt_builder.h"

namespace kestrel {
namespace {

std::vector<StitchOptions> allOptions() {
    std::vector<StitchOptions> all;
    for (StitchType type :
         {StitchType::Sphere, StitchType::Torus, StitchType::Cylinder, StitchType::Plane}) {
        for (bool mirror : {false, true}) {
            for (bool invert : {false, true}) {
                all.push_back({type, mirror, invert});
            }
        }
    }
    return all;
}

template <typename T>
bool sameBits(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

// The first element where the arrays differ, for the failure message.
template <typename T>
size_t firstDifference(const std::vector<T>& a, const std::vector<T>& b) {
    size_t k = 0;
    while (k < a.size() && k < b.size() && std::memcmp(&a[k], &b[k], sizeof(T)) == 0) {
        ++k;
    }
    return k;
}

void expectSameAsReference(const ImageBuffer& image, const std::string& what) {
    for (const StitchOptions& options : allOptions()) {
        for (int32_t n : kLevels) {
            SCOPED_TRACE(what + " " + stitchOptionsText(options) + " at " + std::to_string(n));
            Mesh expected;
            expected.stitch = options;
            ASSERT_TRUE(test::referenceBuildFromSculpt(expected, image, n));
            Mesh built;
            built.stitch = options;
            // Built twice: the second build reuses the arrays of the first,
            // made at another level and with stale contents.
            ASSERT_EQ(buildFromSculpt(built, image, n == 9 ? 33 : 9), 0);
            ASSERT_EQ(buildFromSculpt(built, image, n), 0);
            EXPECT_TRUE(sameBits(built.vertices, expected.vertices))
                << "vertex " << firstDifference(built.vertices, expected.vertices);
            EXPECT_TRUE(sameBits(built.texCoords, expected.texCoords))
                << "texture coordinate " << firstDifference(built.texCoords, expected.texCoords);
            EXPECT_TRUE(sameBits(built.indices, expected.indices))
                << "index " << firstDifference(built.indices, expected.indices);
            EXPECT_TRUE(sameBits(built.normals, expected.normals))
                << "normal " << firstDifference(built.normals, expected.normals);
            Mesh again = built;
            ASSERT_EQ(buildFromSculpt(again, image, n), 0);
            EXPECT_TRUE(sameBits(again.normals, expected.normals)) << "rebuilt in place";
        }
    }
}

TEST(SculptBuildStitchTest, SameAsTheReferenceBuildOnEveryExample) {
    int maps = 0;
    for (const auto& entry : std::filesystem::directory_iterator(KESTREL_EXAMPLES_DIR)) {
        if (entry.path().extension() == ".md") {
            continue;
        }
        ImageBuffer image;
        ASSERT_TRUE(image.loadImageFile(entry.path().string())) << entry.path();
        expectSameAsReference(image, entry.path().filename().string());
        ++maps;
    }
    EXPECT_GE(maps, 5);
}

TEST(SculptBuildStitchTest, SameAsTheReferenceBuildOnRandomMaps) {
    std::mt19937 random(20240611);
    // Sizes around the grid's steps, odd, tiny and lopsided ones.
    const int32_t sizes[][2] = {{64, 64}, {1, 1}, {2, 3}, {7, 130}, {33, 33}, {100, 17}, {5, 256}};
    for (const auto& size : sizes) {
        ImageBuffer image;
        image.width = size[0];
        image.height = size[1];
        image.pixels.resize(static_cast<size_t>(size[0]) * static_cast<size_t>(size[1]));
        for (uint32_t& p : image.pixels) {
            p = static_cast<uint32_t>(random());
        }
        expectSameAsReference(image, std::to_string(size[0]) + "x" + std::to_string(size[1]));
    }
    // Sizes the pixels do not fill, and none at all.
    ImageBuffer shortOfPixels;
    shortOfPixels.width = 64;
    shortOfPixels.height = 64;
    shortOfPixels.pixels.assign(1000, 0x00A0B0C0u);
    expectSameAsReference(shortOfPixels, "short");
    expectSameAsReference(ImageBuffer{}, "empty");
}

// Sign of the normals against the direction from the mesh's centre: +1
// when every usable normal points away from it, -1 when every one points
// towards it, 0 for a mix.
int normalSide(const Mesh& mesh) {
    Vec3 centre{0, 0, 0};
    for (const Vec3& v : mesh.vertices) {
        centre = {centre.x + v.x, centre.y + v.y, centre.z + v.z};
    }
    const float count = static_cast<float>(mesh.vertices.size());
    centre = {centre.x / count, centre.y / count, centre.z / count};
    int outward = 0;
    int inward = 0;
    for (size_t k = 0; k < mesh.vertices.size(); ++k) {
        const float side = dot(mesh.normals[k], subtract(mesh.vertices[k], centre));
        outward += side > 0.01f ? 1 : 0;
        inward += side < -0.01f ? 1 : 0;
    }
    if (outward > 0 && inward == 0) {
        return 1;
    }
    return inward > 0 && outward == 0 ? -1 : 0;
}

TEST(SculptBuildStitchTest, MirrorKeepsTheOutsideAndInvertTurnsItIn) {
    ImageBuffer sphere;
    ASSERT_TRUE(sphere.loadImageFile(std::string(KESTREL_EXAMPLES_DIR) + "/sphere.png"));
    struct Case {
        bool mirror;
        bool invert;
        int side;
    };
    // The classic build's normals face the sphere's centre, where the classic
    // light sits; mirroring keeps that side, inverting turns it over.
    const Case cases[] = {{false, false, -1}, {true, false, -1}, {false, true, 1}, {true, true, 1}};
    Mesh plain;
    ASSERT_EQ(buildFromSculpt(plain, sphere, 17), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mirror " << c.mirror << ", invert " << c.invert);
        Mesh mesh;
        mesh.stitch = {StitchType::Sphere, c.mirror, c.invert};
        ASSERT_EQ(buildFromSculpt(mesh, sphere, 17), 0);
        EXPECT_EQ(normalSide(mesh), c.side);
        for (size_t k = 0; k < mesh.vertices.size(); ++k) {
            const Vec3 p = plain.vertices[k];
            ASSERT_EQ(mesh.vertices[k], (Vec3{c.mirror ? -p.x : p.x, p.y, p.z})) << k;
            ASSERT_EQ(mesh.texCoords[k], plain.texCoords[k]) << k;
        }
        // Each triangle keeps its corners; only their turn changes.
        const bool reversed = c.mirror != c.invert;
        for (size_t t = 0; t < mesh.indices.size(); t += 3) {
            ASSERT_EQ(mesh.indices[t], plain.indices[t]);
            ASSERT_EQ(mesh.indices[t + 1], plain.indices[reversed ? t + 2 : t + 1]) << t;
            ASSERT_EQ(mesh.indices[t + 2], plain.indices[reversed ? t + 1 : t + 2]) << t;
        }
    }
}

}  // namespace
}  // namespace kestrel
