#pragma once
// Whether a mesh can show at one pixel of the view: its bounding box carried
// through the whole transform of a frame (projection, camera, the mesh's own
// placement) onto the screen. A pick under the pointer draws only the meshes
// that can, which spares the renderer the vertex work and setup of all the
// others without changing a single pixel.

#include <array>
#include <cstdint>

#include "viewer/scene/mesh.h"
#include "viewer/view/camera.h"

namespace kestrel {

// a * b for column-major 4 x 4 matrices, as GL multiplies its matrices.
std::array<double, 16> columnMajorProduct(const std::array<double, 16>& a,
                                          const std::array<double, 16>& b);

class PixelReach {
public:
    // `clipFromWorld`: the projection matrix of the frame, column-major as GL
    // reads it. (x, y) counts from the top left of a width x height view.
    PixelReach(const std::array<double, 16>& clipFromWorld, int32_t width, int32_t height,
               int32_t x, int32_t y);

    // False only when the mesh's picture certainly misses the pixel's centre.
    // Meshes reaching behind the eye, or with coordinates that are not
    // finite, may cover it (their box's picture is not the hull of its
    // corners' pictures). Rounds the mesh's move as drawing it does.
    bool mayCover(Mesh& mesh) const;

private:
    std::array<double, 16> clipFromWorld_;
    double width_;
    double height_;
    double centreX_;
    double centreY_;
};

}  // namespace kestrel
