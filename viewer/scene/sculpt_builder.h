#pragma once
// Turning a sculpt map into a stitched mesh at a level of
// detail, rebuilding a mesh from its image sources, and the axis marker as a
// surface of revolution.

#include <cstdint>
#include <vector>

#include "viewer/imaging/image_buffer.h"
#include "viewer/scene/mesh.h"
#include "viewer/scene/stitching.h"

namespace kestrel {

class Scene;

// The three levels of the panel's combo, in its order.
inline constexpr int32_t kLevels[3] = {33, 17, 9};
// Largest grid side a build accepts (a full-resolution grid of a 1024 x 1024
// map); bounds the arrays a bad level could ask for.
inline constexpr int32_t kMaxGridSide = 1025;

// The surface point a pixel word gives: each channel / 256 - 0.5.
Vec3 sculptPosition(uint32_t pixel);

// Pixel index of each of the n x n grid vertices (see gridSample); -1 for an
// index past what any picture holds. Empty for n outside 2..kMaxGridSide.
std::vector<int32_t> sampleGridIndices(int32_t n, int32_t width, int32_t height,
                                       StitchType type = StitchType::Sphere);

// Rebuilds all arrays of `mesh` from `image` at n x n vertices, sampled as
// mesh.stitch says; kind becomes
// Sculpt, level n, sculptImageId image.id. Returns 0, or -1 (mesh untouched)
// for n outside 2..kMaxGridSide. Missing pixels give (-0.5, -0.5, -0.5).
int32_t buildFromSculpt(Mesh& mesh, const ImageBuffer& image, int32_t n);

// Unit vertex normals: each vertex gets the normalised sum of the unit
// normals of its triangles; collapsed triangles add nothing.
void computeVertexNormals(Mesh& mesh);

// Refreshes the mesh's sculpt image and texture from their sources and
// rebuilds at mesh.level. -1 (nothing changed) when the mesh is not Sculpt or
// its sculpt image is gone or its level is invalid, else 0.
int32_t rebuildFromSources(Mesh& mesh, Scene& scene);

// With points == nullptr: returns vertexCount << 16 | indexCount for the
// profile. Invalid arguments (also a step <= 0): 0. Else fills the already
// allocated arrays, never past their ends, and returns 0.
int32_t revolveProfile(Mesh& mesh, int32_t pointCount, const Vec3* points, int32_t stepDegrees);

// Turns positions (and normals) of vertices [first, end) about `axis` by
// `angleDegrees`. false for an invalid range.
bool rotateVertexRange(Mesh& mesh, int32_t first, int32_t end, Vec3 axis, float angleDegrees);

// The three-arrow marker: 420 vertices, 2430 indices, arrows along -X, +Y, +Z.
int32_t buildAxisMarker(Mesh& mesh);

}  // namespace kestrel
