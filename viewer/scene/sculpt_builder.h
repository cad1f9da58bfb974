#pragma once
// Turning a sculpt map into a closed sphere-topology mesh at a level of
// detail, rebuilding a mesh from its image sources, and the axis marker as a
// surface of revolution.

#include <cstdint>
#include <vector>

#include "viewer/imaging/image_buffer.h"
#include "viewer/scene/mesh.h"

namespace kestrel {

class Scene;

// The three levels of the panel's combo, in its order.
inline constexpr int32_t kLevels[3] = {33, 17, 9};

// Pixel index of each of the n x n grid vertices (sphere stitching).
std::vector<int32_t> sampleGridIndices(int32_t n, int32_t width, int32_t height);

// Rebuilds all arrays of `mesh` from `image` at n x n vertices (n >= 2);
// kind becomes Sculpt, level n, sculptImageId image.id. Returns 0.
int32_t buildFromSculpt(Mesh& mesh, const ImageBuffer& image, int32_t n);

// Area-weighted-free unit vertex normals from the triangle list.
void computeVertexNormals(Mesh& mesh);

// Refreshes the mesh's sculpt image and texture from their sources and
// rebuilds at mesh.level. -1 (nothing changed) when the mesh is not Sculpt or
// its sculpt image is gone, else 0.
int32_t rebuildFromSources(Mesh& mesh, Scene& scene);

// With points == nullptr: returns vertexCount << 16 | indexCount for the
// profile. Invalid arguments: 0. Else fills the (already allocated) arrays, 0.
int32_t revolveProfile(Mesh& mesh, int32_t pointCount, const Vec3* points, int32_t stepDegrees);

// Turns positions (and normals) of vertices [first, end) about `axis` by
// `angleDegrees`. false for an invalid range.
bool rotateVertexRange(Mesh& mesh, int32_t first, int32_t end, Vec3 axis, float angleDegrees);

// The three-arrow marker: 420 vertices, 2430 indices, arrows along -X, +Y, +Z.
int32_t buildAxisMarker(Mesh& mesh);

}  // namespace kestrel
