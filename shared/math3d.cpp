/*
 * Implements the declared vector and matrix helpers in row-vector form: rows 0 to 2 carry the
 * images of the x, y and z axes, and row 3 carries the translation. Each builder starts from
 * matrixIdentity() and overwrites rows, so column 3 stays (0, 0, 0, 1). normalMatrix builds the
 * normals' transform from cofactor3, which determinant3 also uses.
 */
#include "shared/math3d.h"

#include <cmath>

namespace kestrel {

float length(Vec3 v) {
    return std::sqrt(dot(v, v));
}

Vec3 normalised(Vec3 v) {
    const float l = length(v);
    // The test !(l > 0) also catches NaN. Example: (3, 4, 0) has length 5 and becomes (0.6, 0.8,
    // 0).
    if (!(l > 0) || !std::isfinite(l)) {
        return {0, 0, 0};
    }
    return {v.x / l, v.y / l, v.z / l};
}

Matrix4 matrixIdentity() {
    Matrix4 r;
    for (int i = 0; i < 4; ++i) {
        r.m[i][i] = 1.0f;
    }
    return r;
}

Matrix4 matrixRotationYawPitchRoll(float yaw, float pitch, float roll) {
    // The product Rz(roll) * Rx(pitch) * Ry(yaw), written out.
    const float sr = std::sin(roll);
    const float cr = std::cos(roll);
    const float sp = std::sin(pitch);
    const float cp = std::cos(pitch);
    const float sy = std::sin(yaw);
    const float cy = std::cos(yaw);
    Matrix4 r = matrixIdentity();
    r.m[0] = {sr * sp * sy + cr * cy, sr * cp, sr * sp * cy - cr * sy, 0.0f};
    r.m[1] = {cr * sp * sy - sr * cy, cr * cp, cr * sp * cy + sr * sy, 0.0f};
    r.m[2] = {cp * sy, -sp, cp * cy, 0.0f};
    return r;
}

Matrix4 matrixRotationAxis(Vec3 axis, float angle) {
    const float length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    if (length == 0.0f) {
        // No axis, no rotation (rather than a matrix that scales by cos(angle)).
        return matrixIdentity();
    }
    // Rodrigues form laid out for row vectors. With axis (0, 0, 1) and angle a, row 0 becomes (cos
    // a, sin a, 0), so (1, 0, 0) maps to (cos a, sin a, 0).
    const float x = axis.x / length;
    const float y = axis.y / length;
    const float z = axis.z / length;
    const float s = std::sin(angle);
    const float c = std::cos(angle);
    const float t = 1.0f - c;
    Matrix4 r = matrixIdentity();
    r.m[0] = {t * x * x + c, t * x * y + s * z, t * x * z - s * y, 0.0f};
    r.m[1] = {t * x * y - s * z, t * y * y + c, t * y * z + s * x, 0.0f};
    r.m[2] = {t * x * z + s * y, t * y * z - s * x, t * z * z + c, 0.0f};
    return r;
}

Matrix4 matrixRotationY(float angle) {
    const float s = std::sin(angle);
    const float c = std::cos(angle);
    Matrix4 r = matrixIdentity();
    r.m[0][0] = c;
    r.m[0][2] = -s;
    r.m[2][0] = s;
    r.m[2][2] = c;
    return r;
}

Matrix4 matrixScaling(float sx, float sy, float sz) {
    Matrix4 r = matrixIdentity();
    r.m[0][0] = sx;
    r.m[1][1] = sy;
    r.m[2][2] = sz;
    return r;
}

Matrix4 matrixTranslation(float tx, float ty, float tz) {
    Matrix4 r = matrixIdentity();
    r.m[3] = {tx, ty, tz, 1.0f};
    return r;
}

Matrix4 matrixMultiply(const Matrix4& a, const Matrix4& b) {
    Matrix4 r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            // Row i of a times column j of b. Because points are rows, p * (a * b) equals (p * a)
            // * b. For example, multiplying matrixTranslation(1, 0, 0) by matrixScaling(2, 2, 2)
            // moves (0, 0, 0) to (2, 0, 0).
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] +
                        a.m[i][3] * b.m[3][j];
        }
    }
    return r;
}

Vec3 transformCoord(Vec3 p, const Matrix4& m) {
    const auto& a = m.m;
    const float x = p.x * a[0][0] + p.y * a[1][0] + p.z * a[2][0] + a[3][0];
    const float y = p.x * a[0][1] + p.y * a[1][1] + p.z * a[2][1] + a[3][1];
    const float z = p.x * a[0][2] + p.y * a[1][2] + p.z * a[2][2] + a[3][2];
    // When column 3 is (0, 0, 0, 1), as every builder here leaves it, w is 1 and the divide
    // changes nothing.
    const float w = p.x * a[0][3] + p.y * a[1][3] + p.z * a[2][3] + a[3][3];
    if (w == 0.0f) {
        // A point at infinity: keep it finite rather than dividing by zero.
        return {x, y, z};
    }
    return {x / w, y / w, z / w};
}

Vec3 transformDirection(Vec3 v, const Matrix4& m) {
    const auto& a = m.m;
    return {v.x * a[0][0] + v.y * a[1][0] + v.z * a[2][0],
            v.x * a[0][1] + v.y * a[1][1] + v.z * a[2][1],
            v.x * a[0][2] + v.y * a[1][2] + v.z * a[2][2]};
}

namespace {

// Signed cofactor (i, j) of the upper 3 x 3 part, from the cyclic minors.
float cofactor3(const Matrix4& m, int i, int j) {
    const auto& a = m.m;
    // The cyclic index order supplies the cofactor's sign. For (0, 1) it gives a[1][2] * a[2][0] -
    // a[1][0] * a[2][2], which is the negated minor.
    const int i1 = (i + 1) % 3;
    const int i2 = (i + 2) % 3;
    const int j1 = (j + 1) % 3;
    const int j2 = (j + 2) % 3;
    return a[i1][j1] * a[i2][j2] - a[i1][j2] * a[i2][j1];
}

}  // namespace

float determinant3(const Matrix4& m) {
    return m.m[0][0] * cofactor3(m, 0, 0) + m.m[0][1] * cofactor3(m, 0, 1) +
           m.m[0][2] * cofactor3(m, 0, 2);
}

Matrix4 normalMatrix(const Matrix4& m) {
    Matrix4 r = matrixIdentity();
    // Example: scaling(2, 1, 1) gives cofactors diag(1, 2, 2), twice its inverse transpose. The
    // mirror scaling(-1, 1, 1) gives diag(1, -1, -1), and its negative determinant flips that to
    // diag(-1, 1, 1).
    const float sign = determinant3(m) < 0 ? -1.0f : 1.0f;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            r.m[i][j] = sign * cofactor3(m, i, j);
        }
    }
    return r;
}

}  // namespace kestrel
