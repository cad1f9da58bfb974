/*
 * Checks the conversions between mesh transform floats and integer spin positions. Move and scale
 * become hundredths, truncated toward zero and clamped to ±30000, with NaN giving 0. Rotation is
 * floored to whole degrees and wrapped into 0..359, with infinity and NaN giving 0. Positions turn
 * back into values through the float factor 0.01f, and a mesh passed through the spins is checked
 * to be stable after one pass.
 */
#include "viewer/panel/spin_conversions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kestrel {
namespace {

struct HundredthsCase {
    float value;
    int32_t position;
};

TEST(SpinConversions, MoveAndScaleTruncateToHundredths) {
    const HundredthsCase cases[] = {
        {0.0f, 0},
        {1.0f, 100},
        {1.239f, 123},
        {-1.239f, -123},
        {1.23f, 123},
        {-1.23f, -123},
        {0.29f, 29},
        {-0.29f, -29},
        {0.004f, 0},
        {-0.004f, 0},
        {299.99f, 29999},
        {300.0f, 30000},
        // Beyond the spin's range the position stops at its end instead of
        // wrapping through 16 bits (400 would have become -255.36).
        {400.0f, 30000},
        {-400.0f, -30000},
        {1e30f, 30000},
        {-std::numeric_limits<float>::infinity(), -30000},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hundredthsSpinPosition(c.value), c.position) << "value " << c.value;
    }
}

struct RotateCase {
    float degrees;
    int32_t position;
};

TEST(SpinConversions, RotateWrapsToWholeDegrees) {
    // Rotation rounds down before wrapping: -0.5 floors to -1 and gives 359, and -1000 plus three
    // turns of 360 gives 80.
    const RotateCase cases[] = {
        {0.0f, 0},
        {12.7f, 12},
        {359.9f, 359},
        {360.0f, 0},
        {450.0f, 90},
        {-90.0f, 270},
        {-0.5f, 359},
        {-359.5f, 0},
        // At or below -360 the angle still lands on its equivalent in 0..359.
        {-360.0f, 0},
        {-360.5f, 359},
        {-450.0f, 270},
        {-1000.0f, 80},
        {std::numeric_limits<float>::infinity(), 0},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rotateSpinPosition(c.degrees), c.position) << "degrees " << c.degrees;
    }
}

// Each value is compared with position times 0.01f computed in float, not with a decimal literal.
TEST(SpinConversions, PositionsBackToValuesUseTheFloatFactor) {
    EXPECT_EQ(hundredthsSpinValue(-1), -0.01f);
    EXPECT_EQ(hundredthsSpinValue(-100), -1.0f);
    EXPECT_EQ(hundredthsSpinValue(99), 99 * 0.01f);
    EXPECT_EQ(hundredthsSpinValue(30000), 300.0f);
    EXPECT_EQ(rotateSpinValue(359), 359.0f);
}

TEST(SpinConversions, MeshThroughTheSpinsKeepsWhatTheyShow) {
    Mesh mesh;
    mesh.move = {1.239f, -1.239f, 1.23f};
    mesh.rotate = {-90.0f, 450.0f, 12.7f};
    // 2.005f gives 200 and 0.999f gives 99, both truncated, while -1.0 maps to -100 and back to
    // exactly -1.0f.
    mesh.scale = {2.005f, -1.0f, 0.999f};
    EXPECT_EQ(spinPositionsFromMesh(mesh),
              (SpinPositions{{123, -123, 123}, {270, 90, 12}, {200, -100, 99}}));

    applyMeshToSpins(mesh);
    EXPECT_EQ(mesh.move, (Vec3{123 * 0.01f, -123 * 0.01f, 123 * 0.01f}));
    EXPECT_EQ(mesh.rotate, (Vec3{270, 90, 12}));
    EXPECT_EQ(mesh.scale, (Vec3{200 * 0.01f, -1.0f, 99 * 0.01f}));

    // A second pass changes nothing: the values are already what the spins show.
    const Mesh before = mesh;
    applyMeshToSpins(mesh);
    EXPECT_EQ(mesh.move, before.move);
    EXPECT_EQ(mesh.rotate, before.rotate);
    EXPECT_EQ(mesh.scale, before.scale);
}

}  // namespace
}  // namespace kestrel
