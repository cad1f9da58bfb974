/*
 * Builds GLU's projection and viewing matrices as column-major doubles and multiplies them onto
 * the current GL matrix through the function table.
 */
#include "platform/gl/glu.h"

#include <cmath>
#include <numbers>

#include "shared/math3d.h"

namespace kestrel {
namespace {

constexpr std::array<double, 16> kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

}  // namespace

std::optional<std::array<double, 16>> perspectiveMatrix(double fovyDegrees, double aspect,
                                                        double zNear, double zFar) {
    // Half the vertical field of view, in radians: 60 degrees gives pi/6, whose cotangent is about
    // 1.732, so with aspect 2 m[0] becomes about 0.866.
    const double halfAngle = fovyDegrees / 2 * std::numbers::pi / 180;
    const double deltaZ = zFar - zNear;
    const double sine = std::sin(halfAngle);
    // Each zero here would be a divisor below, so the function returns none instead of dividing.
    if (deltaZ == 0 || sine == 0 || aspect == 0) {
        return std::nullopt;
    }
    const double cotangent = std::cos(halfAngle) / sine;
    std::array<double, 16> m = kIdentity;
    m[0] = cotangent / aspect;
    m[5] = cotangent;
    m[10] = -(zFar + zNear) / deltaZ;
    // With the matrix column-major, m[11] is row 3, column 2: it copies -z into w, which gives the
    // perspective divide.
    m[11] = -1;
    m[14] = -2 * zNear * zFar / deltaZ;
    m[15] = 0;
    return m;
}

std::array<double, 16> lookAtRotation(double eyeX, double eyeY, double eyeZ, double centerX,
                                      double centerY, double centerZ, double upX, double upY,
                                      double upZ) {
    // The inputs are narrowed to float; forward and side are normalised, and up is their cross
    // product, unit length because the two are perpendicular unit vectors.
    const Vec3 forward =
        normalised({static_cast<float>(centerX - eyeX), static_cast<float>(centerY - eyeY),
                    static_cast<float>(centerZ - eyeZ)});
    const Vec3 side = normalised(cross(
        forward, {static_cast<float>(upX), static_cast<float>(upY), static_cast<float>(upZ)}));
    const Vec3 up = cross(side, forward);
    // Rows: side, up, -forward.
    std::array<double, 16> m = kIdentity;
    m[0] = side.x;
    m[4] = side.y;
    m[8] = side.z;
    m[1] = up.x;
    m[5] = up.y;
    m[9] = up.z;
    m[2] = -forward.x;
    m[6] = -forward.y;
    m[10] = -forward.z;
    return m;
}

void gluPerspective(const GlApi& gl, double fovyDegrees, double aspect, double zNear, double zFar) {
    // When perspectiveMatrix gives none, the current matrix stays as it was.
    if (const auto m = perspectiveMatrix(fovyDegrees, aspect, zNear, zFar)) {
        gl.glMultMatrixd(m->data());
    }
}

void gluLookAt(const GlApi& gl, double eyeX, double eyeY, double eyeZ, double centerX,
               double centerY, double centerZ, double upX, double upY, double upZ) {
    gl.glMultMatrixd(
        lookAtRotation(eyeX, eyeY, eyeZ, centerX, centerY, centerZ, upX, upY, upZ).data());
    // It is multiplied on after the rotation, so it acts on vertices first and moves the eye point
    // to the origin before they are rotated.
    gl.glTranslated(-eyeX, -eyeY, -eyeZ);
}

}  // namespace kestrel
