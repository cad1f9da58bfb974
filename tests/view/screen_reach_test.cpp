// Which meshes a frame or a pick at one pixel may leave out: only those
// whose picture certainly misses the region. Whether the pictures stay the
// same is the render tests' part.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "viewer/scene/mesh.h"
#include "viewer/view/screen_reach.h"

namespace kestrel {
namespace {

// Looking down -Z: x and y stay, w is the depth in front of the eye.
constexpr std::array<double, 16> kLookDownZ = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, -1, 0, 0, 0, 0};
constexpr int32_t kSide = 100;

// A unit cube of vertices around `move`.
Mesh cubeAt(Vec3 move) {
    Mesh mesh;
    for (int corner = 0; corner < 8; ++corner) {
        mesh.vertices.push_back({(corner & 1) ? 0.5f : -0.5f, (corner & 2) ? 0.5f : -0.5f,
                                 (corner & 4) ? 0.5f : -0.5f});
    }
    mesh.move = move;
    return mesh;
}

TEST(ScreenReach, LeavesOutOnlyMeshesThatCertainlyMissThePixel) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        Mesh mesh;
        int32_t x, y;
        bool mayCover;
    };
    Mesh withNan = cubeAt({0, 0, -2});
    withNan.vertices[3].x = nan;
    Mesh turned = cubeAt({0.9f, 0, -2});
    turned.rotate = {0, 0, 45};
    // At depth 2 the cube's picture spans about pixels 33 to 67 each way
    // (depth 1.5 to 2.5 of its near and far faces).
    const Case cases[] = {
        {"centre of the picture", cubeAt({0, 0, -2}), 50, 50, true},
        {"inside near its edge", cubeAt({0, 0, -2}), 34, 50, true},
        {"far left", cubeAt({0, 0, -2}), 5, 50, false},
        {"above", cubeAt({0, 0, -2}), 50, 10, false},
        {"below right", cubeAt({0, 0, -2}), 90, 90, false},
        {"moved onto the pixel", cubeAt({0.6f, 0, -2}), 80, 50, true},
        {"turned: a corner reaches the pixel", turned, 55, 50, true},
        {"unturned: its side stays right of it", cubeAt({0.9f, 0, -2}), 55, 50, false},
        {"reaching behind the eye", cubeAt({0, 0, -0.2f}), 2, 2, true},
        {"wholly behind the eye", cubeAt({0, 0, 3}), 2, 2, true},
        {"a coordinate not a number", withNan, 2, 2, true},
        {"no vertices", Mesh{}, 2, 2, true},
    };
    for (const Case& c : cases) {
        Mesh mesh = c.mesh;
        EXPECT_EQ(ScreenReach(kLookDownZ, kSide, kSide, Rect{c.x, c.y, 1, 1}).mayCover(mesh),
                  c.mayCover)
            << c.what;
    }
}

TEST(ScreenReach, RowsCountFromTheTop) {
    // Above the centre on screen is +Y in the picture.
    Mesh high = cubeAt({0, 1.2f, -2});
    EXPECT_TRUE(ScreenReach(kLookDownZ, kSide, kSide, Rect{50, 20, 1, 1}).mayCover(high));
    EXPECT_FALSE(ScreenReach(kLookDownZ, kSide, kSide, Rect{50, 80, 1, 1}).mayCover(high));
}

TEST(ScreenReach, TheWholeViewLeavesOutMeshesBesideIt) {
    const Rect view{0, 0, kSide, kSide};
    struct Case {
        const char* what;
        Vec3 move;
        bool mayCover;
    };
    // A cube moved 4 to a side at depth 2 starts 1.4 view half-widths off
    // the centre; one moved 2 reaches in.
    const Case cases[] = {
        {"in the middle", {0, 0, -2}, true},
        {"half out on the right", {2, 0, -2}, true},
        {"out on the right", {4, 0, -2}, false},
        {"out below", {0, -4, -2}, false},
        {"out above and left", {-4, 4, -2}, false},
        {"far off but large on screen behind the eye", {0, 0, 0.3f}, true},
    };
    for (const Case& c : cases) {
        Mesh mesh = cubeAt(c.move);
        EXPECT_EQ(ScreenReach(kLookDownZ, kSide, kSide, view).mayCover(mesh), c.mayCover) << c.what;
    }
}

}  // namespace
}  // namespace kestrel
