/*
 * Checks the camera's quaternion helpers: the defaults, the matrices built for quarter turns about
 * each axis, the order in which quaternionCompose applies its two arguments, yaw-pitch-roll as
 * three composed steps, and a full turn that ends at the quaternion -1 but still gives the
 * identity matrix.
 */
#include "viewer/view/camera.h"
#include "tests/support/expect_quaternion.h"
#include "tests/support/expect_vec3.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>

namespace kestrel {
namespace {

// A quarter turn in radians, π/2.
constexpr float kQuarter = std::numbers::pi_v<float> / 2;

using test::expectNear;
using test::turned;

TEST(CameraTest, Defaults) {
    const Camera camera;
    EXPECT_EQ(camera.distance, 3.0f);
    EXPECT_EQ(camera.pan, (Vec3{0, 0, 0}));
    EXPECT_EQ(camera.orientation.w, 1.0f);
    EXPECT_EQ(camera.baseOrientation.w, 1.0f);
    const auto identity = rotationMatrixFromQuaternion(camera.orientation);
    EXPECT_EQ(identity, (std::array<float, 16>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
}

TEST(CameraTest, QuarterTurnsAboutEachAxis) {
    struct Case {
        const char* what;
        Quaternion q;
        Vec3 in;
        Vec3 out;
    };
    // A quarter-turn quaternion has sin(π/4) and cos(π/4) in its components, and both equal √0.5.
    const float h = std::sqrt(0.5f);
    // The components are listed x, y, z, w. In the last case, q = (0, 0, 2h, 2h) has y² + z² = 2,
    // so the first column is (1 − 2·2, 2·(xy + wz), 0) = (−3, 4, 0).
    const Case cases[] = {
        {"roll: about Z", quaternionFromYawPitchRoll(0, 0, kQuarter), {1, 0, 0}, {0, 1, 0}},
        {"pitch: about X", quaternionFromYawPitchRoll(0, kQuarter, 0), {0, 1, 0}, {0, 0, 1}},
        {"yaw: about Y", quaternionFromYawPitchRoll(kQuarter, 0, 0), {0, 0, 1}, {1, 0, 0}},
        {"unnormalised input is used as given", {0, 0, 2 * h, 2 * h}, {1, 0, 0}, {-3, 4, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The tolerance allows for cos(π/2) not coming out as exactly 0 in float.
        expectNear(turned(rotationMatrixFromQuaternion(c.q), c.in), c.out, 1e-6f);
    }
    expectNear(quaternionFromYawPitchRoll(0, 0, kQuarter), {0, 0, h, h});
}

TEST(CameraTest, ComposeAppliesTheFirstArgumentFirst) {
    const Quaternion x90 = quaternionFromYawPitchRoll(0, kQuarter, 0);
    const Quaternion z90 = quaternionFromYawPitchRoll(0, 0, kQuarter);
    // Y turned about X gives Z, which Z leaves alone; the other order gives -X.
    expectNear(turned(rotationMatrixFromQuaternion(quaternionCompose(x90, z90)), {0, 1, 0}),
               {0, 0, 1});
    expectNear(turned(rotationMatrixFromQuaternion(quaternionCompose(z90, x90)), {0, 1, 0}),
               {-1, 0, 0});
}

TEST(CameraTest, YawPitchRollIsRollThenPitchThenYaw) {
    const float angles[][3] = {{0.3f, -1.1f, 2.0f}, {-2.5f, 0.7f, -0.4f}, {1.0f, 1.0f, 1.0f}};
    for (const auto& a : angles) {
        const Quaternion combined = quaternionFromYawPitchRoll(a[0], a[1], a[2]);
        // Because compose applies its first argument first, this turns by roll, then pitch, then
        // yaw.
        const Quaternion stepwise =
            quaternionCompose(quaternionCompose(quaternionFromYawPitchRoll(0, 0, a[2]),
                                                quaternionFromYawPitchRoll(0, a[1], 0)),
                              quaternionFromYawPitchRoll(a[0], 0, 0));
        expectNear(combined, stepwise);
    }
}

TEST(CameraTest, FourQuarterTurnsComeBackToTheStart) {
    const Quaternion z90 = quaternionFromYawPitchRoll(0, 0, kQuarter);
    Quaternion q;
    for (int i = 0; i < 4; ++i) {
        q = quaternionCompose(q, z90);
    }
    // A full turn is the quaternion -1: the same rotation as the identity.
    expectNear(q, {0, 0, 0, -1});
    const auto m = rotationMatrixFromQuaternion(q);
    const std::array<float, 16> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The matrix is quadratic in q, so q and −q give the same matrix; it is compared element by
    // element only because of rounding.
    for (size_t i = 0; i < 16; ++i) {
        EXPECT_NEAR(m[i], identity[i], 1e-6f) << i;
    }
}

}  // namespace
}  // namespace kestrel
