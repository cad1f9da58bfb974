#pragma once
// Small single-precision vector and matrix helpers. Matrices follow the
// row-vector convention: a point p is transformed as p * M, and
// matrixMultiply(A, B) applies A first, then B.

#include <array>

namespace kestrel {

struct Vec3 {
    float x = 0;
    float y = 0;
    float z = 0;
    friend bool operator==(const Vec3&, const Vec3&) = default;
};

struct Vec2 {
    float s = 0;
    float t = 0;
    friend bool operator==(const Vec2&, const Vec2&) = default;
};

// m[row][column]; the translation lives in row 3.
struct Matrix4 {
    std::array<std::array<float, 4>, 4> m{};
};

inline constexpr float kDegreesToRadians = 0.017453292f;

Matrix4 matrixIdentity();
// Roll about Z first, then pitch about X, then yaw about Y (radians).
Matrix4 matrixRotationYawPitchRoll(float yaw, float pitch, float roll);
// Rotation by `angle` radians about `axis` (normalised here; a zero axis
// gives the identity).
Matrix4 matrixRotationAxis(Vec3 axis, float angle);
// (x, y, z) -> (x cos a + z sin a, y, -x sin a + z cos a).
Matrix4 matrixRotationY(float angle);
Matrix4 matrixScaling(float sx, float sy, float sz);
Matrix4 matrixTranslation(float tx, float ty, float tz);
// a first, then b.
Matrix4 matrixMultiply(const Matrix4& a, const Matrix4& b);
// Point transform with the perspective divide by w (skipped when w is 0).
Vec3 transformCoord(Vec3 p, const Matrix4& m);

}  // namespace kestrel
