// The pick pass's kept arrays: unshared corners in index order, one colour
// per triangle, and rebuilt whenever the shape or the list index changed,
// however the mesh's arrays were written.

#include "viewer/scene/pick_arrays.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

namespace kestrel {
namespace {

// Each whole triple of indices expands to its three vertex positions in index order; the i + 3 <=
// size bound drops a trailing partial triple.
std::vector<Vec3> expectedCorners(const std::vector<Vec3>& vertices,
                                  const std::vector<uint32_t>& indices) {
    std::vector<Vec3> corners;
    for (size_t i = 0; i + 3 <= indices.size(); i += 3) {
        for (size_t k = 0; k < 3; ++k) {
            corners.push_back(vertices[indices[i + k]]);
        }
    }
    return corners;
}

// Every corner must carry its triangle's colour, triangle corner / 3, for the given list index;
// only red, green and blue are compared.
void expectColours(const PickArrays& arrays, int32_t meshIndex) {
    ASSERT_EQ(arrays.colors().size(), arrays.corners().size());
    for (size_t corner = 0; corner < arrays.colors().size(); ++corner) {
        const PickColor want = pickColor(meshIndex, static_cast<int32_t>(corner / 3));
        const PickColor& got = arrays.colors()[corner];
        ASSERT_TRUE(got.red == want.red && got.green == want.green && got.blue == want.blue)
            << "corner " << corner;
    }
}

// A single PickArrays is updated after every step, so each kind of change has to trigger a rebuild
// of arrays built earlier, not only a first build.
TEST(PickArraysTest, FollowsEveryChangeOfShapeAndListIndex) {
    std::vector<Vec3> vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    // 300 triangles, so that the colour's blue byte counts too; one index
    // beyond the last whole triangle is left out.
    std::vector<uint32_t> indices;
    // Triangle t uses vertices t, t+1 and t+2 modulo 4, so neighbouring triangles differ and a
    // stale corner would show.
    for (uint32_t t = 0; t < 300; ++t) {
        indices.insert(indices.end(), {t % 4, (t + 1) % 4, (t + 2) % 4});
    }
    // This 901st index leaves a partial triangle, which must produce no corners.
    indices.push_back(3);
    PickArrays arrays;

    // Each change works on references, so the same vectors and meshIndex carry over into the next
    // step.
    struct Step {
        const char* what;
        void (*change)(std::vector<Vec3>&, std::vector<uint32_t>&, int32_t&);
    };
    const Step steps[] = {
        {"first build", [](std::vector<Vec3>&, std::vector<uint32_t>&, int32_t&) {}},
        {"a vertex moved in place",
         [](std::vector<Vec3>& v, std::vector<uint32_t>&, int32_t&) { v[2].z = 5; }},
        {"an index changed in place",
         [](std::vector<Vec3>&, std::vector<uint32_t>& i, int32_t&) { i[0] = 3; }},
        {"the mesh moved in the list",
         [](std::vector<Vec3>&, std::vector<uint32_t>&, int32_t& m) { m = 7; }},
        {"fewer triangles",
         [](std::vector<Vec3>&, std::vector<uint32_t>& i, int32_t&) { i.resize(6); }},
        {"rebuilt with the same sizes",
         [](std::vector<Vec3>& v, std::vector<uint32_t>& i, int32_t&) {
             // The counts stay at 4 vertices and 6 indices, so a rebuild that checked only sizes
             // would miss this change.
             v.assign(4, {2, 2, 2});
             i.assign({1, 2, 3, 0, 1, 2});
         }},
        {"a vertex turned to NaN",
         [](std::vector<Vec3>& v, std::vector<uint32_t>&, int32_t&) {
             // NaN never compares equal to itself, so only a bitwise comparison can confirm it was
             // copied into the corners.
             v[0].x = std::numeric_limits<float>::quiet_NaN();
         }},
        {"no triangle left",
         [](std::vector<Vec3>&, std::vector<uint32_t>& i, int32_t&) { i.resize(2); }},
    };
    // Starts at list index 2; the step that sets 7 changes no geometry but must still recolour
    // every triangle.
    int32_t meshIndex = 2;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change(vertices, indices, meshIndex);
        arrays.update(vertices, indices, meshIndex);
        const std::vector<Vec3> want = expectedCorners(vertices, indices);
        ASSERT_EQ(arrays.corners().size(), want.size());
        for (size_t corner = 0; corner < want.size(); ++corner) {
            const Vec3& got = arrays.corners()[corner];
            // memcmp rather than == so that NaN corners and zero signs must match exactly.
            ASSERT_EQ(std::memcmp(&got, &want[corner], sizeof(Vec3)), 0) << "corner " << corner;
        }
        expectColours(arrays, meshIndex);
    }
}

}  // namespace
}  // namespace kestrel
