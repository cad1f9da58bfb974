/*
 * Quaternion helpers for the camera: one is built from yaw, pitch and roll, two are composed into
 * one rotation, and one is turned into a column-major rotation matrix.
 */
#include "viewer/view/camera.h"

#include <cmath>

namespace kestrel {

Quaternion quaternionFromYawPitchRoll(float yaw, float pitch, float roll) {
    // Half angles, because each axis rotation's quaternion uses the cosine and sine of half its
    // angle.
    const float cy = std::cos(yaw / 2);
    const float sy = std::sin(yaw / 2);
    const float cp = std::cos(pitch / 2);
    const float sp = std::sin(pitch / 2);
    const float cr = std::cos(roll / 2);
    const float sr = std::sin(roll / 2);
    // With all three angles zero this gives (0, 0, 0, 1), the identity rotation.
    return {cy * sp * cr + sy * cp * sr, sy * cp * cr - cy * sp * sr, cy * cp * sr - sy * sp * cr,
            cy * cp * cr + sy * sp * sr};
}

Quaternion quaternionCompose(const Quaternion& a, const Quaternion& b) {
    // Products are written out component by component in x, y, z, w order.
    return {b.w * a.x + b.x * a.w + b.y * a.z - b.z * a.y,
            b.w * a.y - b.x * a.z + b.y * a.w + b.z * a.x,
            b.w * a.z + b.x * a.y - b.y * a.x + b.z * a.w,
            b.w * a.w - b.x * a.x - b.y * a.y - b.z * a.z};
}

std::array<float, 16> rotationMatrixFromQuaternion(const Quaternion& q) {
    const float x = q.x;
    const float y = q.y;
    const float z = q.z;
    const float w = q.w;
    // clang-format off
    return {1 - 2 * (y * y + z * z), 2 * (x * y + z * w),     2 * (x * z - y * w),     0,
            2 * (x * y - z * w),     1 - 2 * (x * x + z * z), 2 * (y * z + x * w),     0,
            2 * (x * z + y * w),     2 * (y * z - x * w),     1 - 2 * (x * x + y * y), 0,
            0,                       0,                       0,                       1};
    // clang-format on
}

}  // namespace kestrel
