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

inline Vec3 subtract(Vec3 a, Vec3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
float length(Vec3 v);
// Unit length; the zero vector for a zero, infinite or NaN length.
Vec3 normalised(Vec3 v);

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
// Direction transform: the upper 3 x 3 part only (no translation, no divide).
Vec3 transformDirection(Vec3 v, const Matrix4& m);
// Determinant of the upper 3 x 3 part; negative for a mirroring transform,
// exactly 0 when a scale factor is 0.
float determinant3(const Matrix4& m);
// The matrix that carries normals of surfaces transformed by `m`'s upper
// 3 x 3 part: its cofactor matrix (the inverse transpose times the
// determinant), with the determinant's sign so that normals keep their side.
// Unlike the inverse it stays defined for a flattening (zero) scale.
Matrix4 normalMatrix(const Matrix4& m);

}  // namespace kestrel
