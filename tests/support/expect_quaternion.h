#pragma once
// Compares two quaternions component by component within a tolerance, and
// turns a vector by a camera matrix as OpenGL applies it.

#include <gtest/gtest.h>

#include <array>

#include "viewer/view/camera.h"

namespace kestrel::test {

inline void expectNear(const Quaternion& actual, const Quaternion& expected,
                       float tolerance = 1e-6f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
    EXPECT_NEAR(actual.w, expected.w, tolerance);
}

// Column-major matrix times a column vector (rotation part only).
inline Vec3 turned(const std::array<float, 16>& m, Vec3 v) {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
            m[2] * v.x + m[6] * v.y + m[10] * v.z};
}

}  // namespace kestrel::test
