#pragma once
// Whether a mesh can show in a region of the view: its bounding box carried
// through the whole transform of a frame (projection, camera, the mesh's own
// placement) onto the screen. A frame leaves out the meshes that cannot
// reach the view, and a pick under the pointer those that cannot reach its
// pixel; that spares the renderer their vertex work and setup without
// changing a single pixel.

#include <array>
#include <cstdint>

#include "shared/geometry.h"
#include "viewer/scene/mesh.h"

namespace kestrel {

// a * b for column-major 4 x 4 matrices, as GL multiplies its matrices.
std::array<double, 16> columnMajorProduct(const std::array<double, 16>& a,
                                          const std::array<double, 16>& b);

class ScreenReach {
public:
    // `clipFromWorld`: the projection matrix of the frame, column-major as GL
    // reads it. `region` is in pixels of a width x height view, counted from
    // its top left.
    ScreenReach(const std::array<double, 16>& clipFromWorld, int32_t width, int32_t height,
                Rect region);

    // False only when the mesh's picture certainly misses the region. Meshes
    // reaching behind the eye, or with coordinates that are not finite, may
    // reach it (their box's picture is not the hull of its corners'
    // pictures). Rounds the mesh's move as drawing it does.
    bool mayCover(Mesh& mesh) const;

private:
    std::array<double, 16> clipFromWorld_;
    double width_;
    double height_;
    // The region in GL's window coordinates (rows counted from the bottom).
    double left_;
    double right_;
    double bottom_;
    double top_;
};

}  // namespace kestrel
