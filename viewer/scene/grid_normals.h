#pragma once
// Vertex normals of a sculpt grid: n x n vertices in rows, each cell
// (m = row * n + column) split into the triangles (m, m+1, m+n+1) and
// (m, m+n+1, m+n), or with the last two corners of each swapped when
// `reversed`, cells in row order. Each vertex gets the normalised sum of the
// unit normals of its triangles, collapsed triangles adding nothing, bit for
// bit what computeVertexNormals gives for that triangle list: the same
// float operations in the same order. Knowing the grid, each vertex gathers
// its (up to six) triangles itself instead of every triangle adding to its
// three corners, and lengths are taken four at a time where the processor
// has the vector unit for it.

#include <cstdint>

#include "shared/math3d.h"

namespace kestrel {

// Triangles and vertices whose normal is shorter than this add nothing and
// stay unnormalised (compared in double precision).
inline constexpr double kMinNormalLength = 1e-11;

// n >= 2; reads vertices[0, n * n) and writes normals[0, n * n).
void computeGridNormals(const Vec3* vertices, Vec3* normals, int32_t n, bool reversed);

}  // namespace kestrel
