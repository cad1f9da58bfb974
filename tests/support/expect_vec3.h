#pragma once
// Compares two vectors component by component within a tolerance.

#include <gtest/gtest.h>

#include "shared/math3d.h"

namespace kestrel::test {

inline void expectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-6f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace kestrel::test
