/*
 * These tests pin down how the 3D matrix helpers place points. They check quarter turns about
 * fixed and arbitrary axes against known results, and they check that yaw-pitch-roll is roll about
 * Z, then pitch about X, then yaw about Y. They also check that matrixMultiply applies its left
 * operand first and that transformCoord divides by w unless w is zero. Each test builds its
 * matrices with the library calls and compares the moved points, either through expectNear or
 * exactly.
 */
#include "shared/math3d.h"
#include "tests/support/expect_vec3.h"

#include <gtest/gtest.h>

#include <numbers>

namespace kestrel {
namespace {

// A quarter turn in radians. Its sine is 1 and its cosine is 0, so every expected point has whole
// coordinates.
constexpr float kQuarter = std::numbers::pi_v<float> / 2;

using test::expectNear;

TEST(Math3dTest, QuarterTurnsMoveAxesAsDocumented) {
    struct Case {
        const char* what;
        Matrix4 matrix;
        Vec3 in;
        Vec3 out;
    };
    // For RotationY, the point (1, 2, 3) goes to (3, 2, -1), which gives x' = z and z' = -x. An
    // axis of length 5 must give the same result as a unit axis, so the axis is normalised. The
    // zero axis must leave the point where it was.
    const Case cases[] = {
        {"RotationY", matrixRotationY(kQuarter), {1, 2, 3}, {3, 2, -1}},
        {"axis Z", matrixRotationAxis({0, 0, 1}, kQuarter), {1, 2, 3}, {-2, 1, 3}},
        {"axis X", matrixRotationAxis({1, 0, 0}, kQuarter), {1, 2, 3}, {1, -3, 2}},
        {"axis Y equals RotationY", matrixRotationAxis({0, 5, 0}, kQuarter), {1, 2, 3}, {3, 2, -1}},
        {"roll only", matrixRotationYawPitchRoll(0, 0, kQuarter), {1, 0, 0}, {0, 1, 0}},
        {"pitch only", matrixRotationYawPitchRoll(0, kQuarter, 0), {0, 1, 0}, {0, 0, 1}},
        {"yaw only", matrixRotationYawPitchRoll(kQuarter, 0, 0), {0, 0, 1}, {1, 0, 0}},
        // Roll acts first: X goes to Y, which the pitch then takes to Z.
        {"roll then pitch",
         matrixRotationYawPitchRoll(0, kQuarter, kQuarter),
         {1, 0, 0},
         {0, 0, 1}},
        {"zero axis", matrixRotationAxis({0, 0, 0}, kQuarter), {1, 2, 3}, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The trace labels each failure with the case name, because the loop runs every case under
        // one test.
        expectNear(transformCoord(c.in, c.matrix), c.out);
    }
}

TEST(Math3dTest, YawPitchRollIsRollThenPitchThenYaw) {
    const float angles[][3] = {{0.3f, -1.1f, 2.0f}, {-2.5f, 0.7f, -0.4f}, {1.0f, 1.0f, 1.0f}};
    for (const auto& a : angles) {
        const Matrix4 combined = matrixRotationYawPitchRoll(a[0], a[1], a[2]);
        // Since the left operand acts first, this product is roll about Z, then pitch about X,
        // then yaw about Y. The combined matrix must match it entry by entry.
        const Matrix4 stepwise = matrixMultiply(matrixMultiply(matrixRotationAxis({0, 0, 1}, a[2]),
                                                               matrixRotationAxis({1, 0, 0}, a[1])),
                                                matrixRotationY(a[0]));
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) {
                // The angle sets include negative angles and angles past a quarter turn, so the
                // check covers more than the first quadrant. All 16 entries are compared to within
                // 1e-6.
                EXPECT_NEAR(combined.m[r][c], stepwise.m[r][c], 1e-6f) << r << "," << c;
            }
        }
    }
}

TEST(Math3dTest, MultiplyAppliesLeftOperandFirst) {
    const Matrix4 scale = matrixScaling(2, 3, 4);
    const Matrix4 shift = matrixTranslation(1, 1, 1);
    // Scaling first takes (1, 1, 1) to (2, 3, 4), and the shift then gives (3, 4, 5). Shifting
    // first gives (2, 2, 2), and scaling that gives (4, 6, 8).
    EXPECT_EQ(transformCoord({1, 1, 1}, matrixMultiply(scale, shift)), (Vec3{3, 4, 5}));
    EXPECT_EQ(transformCoord({1, 1, 1}, matrixMultiply(shift, scale)), (Vec3{4, 6, 8}));
    EXPECT_EQ(transformCoord({1, 2, 3}, matrixMultiply(matrixIdentity(), shift)), (Vec3{2, 3, 4}));
}

TEST(Math3dTest, TransformCoordDividesByW) {
    Matrix4 m = matrixTranslation(2, 4, 6);
    // With m[3][3] = 2, the origin maps to (2, 4, 6) with w = 2, which divides down to (1, 2, 3).
    m.m[3][3] = 2;
    EXPECT_EQ(transformCoord({0, 0, 0}, m), (Vec3{1, 2, 3}));
    m.m[0][3] = 1;  // w = x + 2
    // For x = 2, the undivided point is (4, 4, 6) and w = 4, which gives (1, 1, 1.5). For x = -2,
    // w is 0, so (0, 4, 6) comes back as it is.
    EXPECT_EQ(transformCoord({2, 0, 0}, m), (Vec3{1, 1, 1.5f}));
    // w = 0 leaves the point undivided instead of producing infinities.
    EXPECT_EQ(transformCoord({-2, 0, 0}, m), (Vec3{0, 4, 6}));
}

}  // namespace
}  // namespace kestrel
