#pragma once
// The camera record and the only quaternion arithmetic of the program.
// Quaternions are stored x, y, z, w; all maths in single precision.

#include <array>

#include "shared/math3d.h"

namespace kestrel {

struct Quaternion {
    float x = 0;
    float y = 0;
    float z = 0;
    float w = 1;
};

struct Camera {
    float distance = 3.0f;       // eye on +Y at this distance; kept within 1..100
    Vec3 pan{0, 0, 0};           // applied after the rotation
    Quaternion baseOrientation;  // committed orientation
    Quaternion orientation;      // drawn; differs from base only during a drag
};

// yaw about Y, pitch about X, roll about Z; radians.
Quaternion quaternionFromYawPitchRoll(float yaw, float pitch, float roll);
// The rotation a followed by b (the Hamilton product b * a), not normalised.
Quaternion quaternionCompose(const Quaternion& a, const Quaternion& b);
// Column-major 4 x 4, as glMultMatrixd reads it; formed in single precision.
std::array<float, 16> rotationMatrixFromQuaternion(const Quaternion& q);

}  // namespace kestrel
