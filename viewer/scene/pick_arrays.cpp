/*
 * Builds a mesh's pick picture arrays and the colour encoding they use. update keeps copies of the
 * vertices and indices it last built from and compares them byte for byte, so corners are rebuilt
 * only when those arrays changed; colours are rebuilt on their own test, when the mesh index or
 * triangle count moved.
 */
#include "viewer/scene/pick_arrays.h"

#include <cstring>
#include <type_traits>

namespace kestrel {
namespace {

static_assert(sizeof(PickColor) == 3, "pick colours are handed to GL as packed bytes");
static_assert(std::is_trivially_copyable_v<Vec3>, "vertices are compared as bytes");

// Equal bit for bit: a float compare would rebuild every time for a NaN.
template <typename T>
bool sameBytes(const std::vector<T>& a, const std::vector<T>& b) {
    // The empty test keeps memcmp from being handed the data pointers of empty vectors.
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

}  // namespace

PickColor pickColor(int32_t meshIndex, int32_t triangle) {
    // Mesh index 2, triangle 300 gives red 3, green 300 mod 256 = 44, blue 300 >> 8 = 1. Index -1
    // gives red 0, and so does index 255.
    return {static_cast<uint8_t>((meshIndex + 1) % 256), static_cast<uint8_t>(triangle % 256),
            static_cast<uint8_t>((triangle >> 8) % 256)};
}

void PickArrays::update(const std::vector<Vec3>& vertices, const std::vector<uint32_t>& indices,
                        int32_t meshIndex) {
    // A last incomplete triangle is dropped: 7 indices make 2 triangles and 6 corners.
    const size_t triangles = indices.size() / 3;
    if (!sameBytes(vertices, builtVertices_) || !sameBytes(indices, builtIndices_)) {
        builtVertices_ = vertices;
        builtIndices_ = indices;
        corners_.resize(3 * triangles);
        for (size_t corner = 0; corner < corners_.size(); ++corner) {
            // Each index is used unchecked, so the caller must keep every index below the vertex
            // count.
            corners_[corner] = vertices[indices[corner]];
        }
    }
    // Colours depend only on the mesh index and triangle count, so moving vertices keeps them.
    if (meshIndex != builtMeshIndex_ || colors_.size() != 3 * triangles) {
        builtMeshIndex_ = meshIndex;
        colors_.resize(3 * triangles);
        for (size_t t = 0; t < triangles; ++t) {
            const PickColor color = pickColor(meshIndex, static_cast<int32_t>(t));
            colors_[3 * t] = color;
            colors_[3 * t + 1] = color;
            colors_[3 * t + 2] = color;
        }
    }
}

}  // namespace kestrel
