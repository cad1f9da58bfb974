// The camera steps of the Display buttons and the wheel.

#include "viewer/view/view_operations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/support/expect_quaternion.h"
#include "tests/support/expect_vec3.h"

namespace kestrel {
namespace {

using test::expectNear;
using test::turned;

Vec3 turnedByOrientation(const Camera& camera, Vec3 v) {
    return turned(rotationMatrixFromQuaternion(camera.orientation), v);
}

TEST(ViewOperationsTest, PanButtonsStepByTwoTenthsAndLeaveTheOrientation) {
    const struct {
        int32_t id;
        Vec3 pan;
    } cases[] = {{kDisplayUp, {0, 0, 0.2f}},
                 {kDisplayDown, {0, 0, -0.2f}},
                 {kDisplayLeft, {0.2f, 0, 0}},
                 {kDisplayRight, {-0.2f, 0, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        Camera camera;
        EXPECT_TRUE(applyDisplayButton(camera, c.id));
        EXPECT_EQ(camera.pan, c.pan);
        expectNear(camera.orientation, Quaternion{});
        // A second press adds a second step.
        applyDisplayButton(camera, c.id);
        expectNear(camera.pan, {2 * c.pan.x, 2 * c.pan.y, 2 * c.pan.z});
    }
}

// After X90 the camera, still looking along -Y, sees the grid plane z = 0
// face-on: the plane's normal is turned onto the line of sight.
TEST(ViewOperationsTest, X90TurnsTheGridPlaneToFaceTheEye) {
    Camera camera;
    ASSERT_TRUE(applyDisplayButton(camera, kDisplayX90));
    const Vec3 normal = turnedByOrientation(camera, {0, 0, 1});
    EXPECT_NEAR(std::fabs(normal.y), 1.0f, 1e-6f);
    expectNear(camera.baseOrientation, camera.orientation, 0);
}

TEST(ViewOperationsTest, QuarterTurnsAccumulateAfterTheCurrentOrientation) {
    const struct {
        int32_t id;
        Vec3 axis;  // left in place by the turn
        Vec3 in;
        Vec3 out;  // `in` after one quarter turn
    } cases[] = {{kDisplayX90, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                 {kDisplayY90, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
                 {kDisplayZ90, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        Camera camera;
        applyDisplayButton(camera, c.id);
        expectNear(turnedByOrientation(camera, c.axis), c.axis, 1e-6f);
        expectNear(turnedByOrientation(camera, c.in), c.out, 1e-6f);
        // Two presses make a half turn, four the starting orientation
        // (as a quaternion -1 or 1, the same rotation).
        applyDisplayButton(camera, c.id);
        expectNear(turnedByOrientation(camera, c.in), {-c.in.x, -c.in.y, -c.in.z}, 1e-6f);
        applyDisplayButton(camera, c.id);
        applyDisplayButton(camera, c.id);
        expectNear(turnedByOrientation(camera, c.in), c.in, 1e-6f);
        expectNear(turnedByOrientation(camera, c.axis), c.axis, 1e-6f);
        expectNear(camera.baseOrientation, camera.orientation, 0);
    }
}

TEST(ViewOperationsTest, TurnsComposeInPressOrder) {
    // X90 then Z90: +Y goes to +Z, which Z leaves; the other order sends it to -X.
    Camera xThenZ;
    applyDisplayButton(xThenZ, kDisplayX90);
    applyDisplayButton(xThenZ, kDisplayZ90);
    expectNear(turnedByOrientation(xThenZ, {0, 1, 0}), {0, 0, 1}, 1e-6f);
    Camera zThenX;
    applyDisplayButton(zThenX, kDisplayZ90);
    applyDisplayButton(zThenX, kDisplayX90);
    expectNear(turnedByOrientation(zThenX, {0, 1, 0}), {-1, 0, 0}, 1e-6f);
}

TEST(ViewOperationsTest, FrontRestoresTheOrientationButNotZoomOrPan) {
    Camera camera;
    for (int32_t id :
         {kDisplayX90, kDisplayY90, kDisplayZ90, kDisplayY90, kDisplayLeft, kDisplayUp}) {
        applyDisplayButton(camera, id);
    }
    camera.distance = 7.5f;
    ASSERT_TRUE(applyDisplayButton(camera, kDisplayFront));
    expectNear(camera.orientation, Quaternion{}, 0);
    expectNear(camera.baseOrientation, Quaternion{}, 0);
    EXPECT_EQ(camera.distance, 7.5f);
    EXPECT_EQ(camera.pan, (Vec3{0.2f, 0, 0.2f}));
}

TEST(ViewOperationsTest, OtherControlIdsChangeNothing) {
    for (int32_t id : {0, -1, 1028, 1033, 1042, 1047}) {
        SCOPED_TRACE(id);
        Camera camera;
        camera.pan = {1, 2, 3};
        EXPECT_FALSE(applyDisplayButton(camera, id));
        EXPECT_EQ(camera.pan, (Vec3{1, 2, 3}));
        expectNear(camera.orientation, Quaternion{}, 0);
        EXPECT_EQ(camera.distance, 3.0f);
    }
}

TEST(ViewOperationsTest, SetViewOrientationReplacesRotateViewAddsToBothOrientations) {
    Camera camera;
    camera.orientation = quaternionFromYawPitchRoll(0, 0.3f, 0);  // a drag under way
    rotateView(camera, 0, 0, kQuarterTurn);
    const Quaternion expected = quaternionFromYawPitchRoll(0, 0, kQuarterTurn);
    expectNear(camera.baseOrientation, expected);
    expectNear(camera.orientation, expected);
    setViewOrientation(camera, kQuarterTurn, 0, 0);
    expectNear(camera.baseOrientation, quaternionFromYawPitchRoll(kQuarterTurn, 0, 0));
    expectNear(camera.orientation, camera.baseOrientation, 0);
}

TEST(ViewOperationsTest, WheelZoomsWithinOneToHundred) {
    const struct {
        float distance;
        int32_t delta;
        float expected;
    } cases[] = {
        {3.0f, 120, 2.76f},     // a notch away from the user: closer
        {3.0f, -240, 3.48f},    // two notches back: further
        {1.1f, 120, 1.0f},      // clamped at the near end
        {99.9f, -120, 100.0f},  // and at the far end
        {1.0f, 32767, 1.0f},   {100.0f, -32768, 100.0f}, {5.0f, 0, 5.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.distance << " " << c.delta);
        Camera camera;
        camera.distance = c.distance;
        zoomByWheel(camera, c.delta);
        EXPECT_NEAR(camera.distance, c.expected, 1e-5f);
        EXPECT_GE(camera.distance, 1.0f);
        EXPECT_LE(camera.distance, 100.0f);
    }
}

}  // namespace
}  // namespace kestrel
