/*
 * Checks Mesh construction defaults, array allocation and bounds-checked accessors, and the order
 * of transforms in anchorWorldPosition. A new Mesh takes its id and name from the shared
 * objectCounter() and advances it. Tests that check ids set the counter first so the values are
 * predictable.
 */
#include "viewer/scene/mesh.h"

#include <gtest/gtest.h>

#include "shared/object_counter.h"

namespace kestrel {
namespace {

TEST(MeshTest, ConstructionTakesTheCounterAndTheDefaults) {
    // Construction reads 12 for both the id and the "Mesh 12" name, then leaves the counter at 13.
    objectCounter() = 12;
    Mesh mesh;
    EXPECT_EQ(mesh.id, 12);
    EXPECT_EQ(mesh.name, "Mesh 12");
    EXPECT_EQ(objectCounter(), 13);

    EXPECT_EQ(mesh.selectFlags, 0u);
    EXPECT_EQ(mesh.kind, MeshKind::Empty);
    EXPECT_EQ(mesh.vertexCount(), 0);
    EXPECT_EQ(mesh.indexCount(), 0);
    EXPECT_EQ(mesh.sculptImageId, -1);
    EXPECT_EQ(mesh.textureId, -1);
    EXPECT_EQ(mesh.drawFlags, 0x10000004u);
    EXPECT_EQ(mesh.scale, (Vec3{1, 1, 1}));
    EXPECT_EQ(mesh.peerScale, (Vec3{1, 1, 1}));
    EXPECT_EQ(mesh.move, (Vec3{0, 0, 0}));
    EXPECT_EQ(mesh.rotate, (Vec3{0, 0, 0}));
}

TEST(MeshTest, AllocateReplacesEveryArray) {
    Mesh mesh;
    // 1089 vertices and 6144 indices are the level-33 sculpt sizes; the texture coordinate written
    // at slot 5 is checked below to be gone after reallocating.
    ASSERT_TRUE(mesh.allocateArrays(1089, 6144));
    mesh.setTexCoord(5, {0.25f, 0.75f});
    EXPECT_EQ(mesh.indexCount(), 6144);

    // Reallocating resizes every array to the new counts and zeroes the texture coordinates
    // instead of keeping the earlier (0.25, 0.75) at slot 5; zero indices leaves the index array
    // empty.
    ASSERT_TRUE(mesh.allocateArrays(81, 0));
    EXPECT_EQ(mesh.vertexCount(), 81);
    EXPECT_EQ(mesh.normalCount(), 81);
    EXPECT_EQ(mesh.texCoordCount(), 81);
    EXPECT_EQ(mesh.indexCount(), 0);
    EXPECT_TRUE(mesh.indices.empty());
    for (const Vec2& st : mesh.texCoords) {
        ASSERT_EQ(st, (Vec2{0, 0}));
    }

    // A negative count is refused without touching the arrays.
    EXPECT_FALSE(mesh.allocateArrays(-1, 6));
    EXPECT_FALSE(mesh.allocateArrays(9, -6));
    // The count is still 81 after both refusals, so neither negative count resized the vertex
    // array.
    EXPECT_EQ(mesh.vertexCount(), 81);

    // After freeArrays all four counts read zero.
    mesh.freeArrays();
    EXPECT_EQ(mesh.vertexCount(), 0);
    EXPECT_EQ(mesh.normalCount(), 0);
    EXPECT_EQ(mesh.texCoordCount(), 0);
    EXPECT_EQ(mesh.indexCount(), 0);
}

TEST(MeshTest, AccessorsStopAtTheirCount) {
    Mesh mesh;
    mesh.allocateArrays(3, 3);
    // With two normals, normal(2) is out of range while vertex(2) and texCoord(2) are still valid.
    mesh.normals.resize(2);  // counts may differ; each accessor checks its own

    EXPECT_TRUE(mesh.setVertex(2, {1, 2, 3}));
    EXPECT_EQ(mesh.vertex(2), (Vec3{1, 2, 3}));
    EXPECT_TRUE(mesh.setNormal(1, {0, 0, 1}));
    EXPECT_EQ(mesh.normal(1), (Vec3{0, 0, 1}));
    EXPECT_TRUE(mesh.setTexCoord(0, {0.5f, 1}));
    EXPECT_EQ(mesh.texCoord(0), (Vec2{0.5f, 1}));

    // Each value is refused by getter and setter alike: -1, the count itself (3) and a far index;
    // the getters' results convert to false when out of range.
    for (int32_t bad : {-1, 3, 1000}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(mesh.vertex(bad));
        EXPECT_FALSE(mesh.setVertex(bad, {9, 9, 9}));
        EXPECT_FALSE(mesh.texCoord(bad));
        EXPECT_FALSE(mesh.setTexCoord(bad, {9, 9}));
    }
    EXPECT_FALSE(mesh.normal(2));
    EXPECT_FALSE(mesh.setNormal(2, {9, 9, 9}));
    // Vertex 0 is still zero, so none of the refused setVertex calls wrote into a valid slot.
    EXPECT_EQ(mesh.vertex(0), (Vec3{0, 0, 0}));
}

// With the default anchor, no rotation or scale moves the result off move, including zero and
// negative scales; peerScale of 5 is not applied either.
TEST(MeshTest, AnchorWorldPositionIsMoveWhateverRotationAndScale) {
    const Vec3 rotations[] = {{0, 0, 0}, {90, 0, 0}, {30, -45, 170}, {359, 720, -1}};
    const Vec3 scales[] = {{1, 1, 1}, {2, 0.5f, 7}, {0, 0, 0}, {-1, 3, 0.25f}};
    Mesh mesh;
    mesh.move = {1.5f, -2, 0.25f};
    for (const Vec3& rotate : rotations) {
        for (const Vec3& scale : scales) {
            mesh.rotate = rotate;
            mesh.scale = scale;
            mesh.peerScale = {5, 5, 5};
            EXPECT_EQ(mesh.anchorWorldPosition(), (Vec3{1.5f, -2, 0.25f}));
        }
    }
}

// Worked trace: anchor (1,0,0) rolled 90 degrees about Z becomes (0,1,0), scaled by (2,3,4)
// becomes (0,3,0), then moved gives (10,3,0); scaling first would give (2,0,0), then (0,2,0), and
// so y = 2.
TEST(MeshTest, AnchorIsRotatedThenScaledThenMoved) {
    Mesh mesh;
    mesh.anchor = {1, 0, 0};
    mesh.rotate = {0, 0, 90};  // roll: X goes to Y
    mesh.scale = {2, 3, 4};
    mesh.move = {10, 0, 0};
    const Vec3 p = mesh.anchorWorldPosition();
    EXPECT_NEAR(p.x, 10, 1e-5);
    EXPECT_NEAR(p.y, 3, 1e-5);
    EXPECT_NEAR(p.z, 0, 1e-5);
}

}  // namespace
}  // namespace kestrel
