#pragma once
// gluPerspective and gluLookAt with GLU's documented matrices, multiplied
// onto the current matrix through the GL table (GLU itself is not linked:
// it would bring a second provider of the gl* symbols).

#include <array>
#include <optional>

#include "platform/gl/gl_api.h"

namespace kestrel {

// Column-major, as glMultMatrixd reads it. None when the arguments give no
// projection (aspect 0, zNear == zFar, or a field of view of 0 or 360), where
// GLU leaves the matrix alone.
std::optional<std::array<double, 16>> perspectiveMatrix(double fovyDegrees, double aspect,
                                                        double zNear, double zFar);

// The rotation part of gluLookAt (the eye translation follows it); formed in
// single precision, as GLU does.
std::array<double, 16> lookAtRotation(double eyeX, double eyeY, double eyeZ, double centerX,
                                      double centerY, double centerZ, double upX, double upY,
                                      double upZ);

void gluPerspective(const GlApi& gl, double fovyDegrees, double aspect, double zNear, double zFar);

void gluLookAt(const GlApi& gl, double eyeX, double eyeY, double eyeZ, double centerX,
               double centerY, double centerZ, double upX, double upY, double upZ);

}  // namespace kestrel
