/*
 * Keeps a copy of the last arrays it was given and moves a counter only when sameBytes reports
 * that any of them differs.
 */
#include "viewer/scene/shape_version.h"

#include "viewer/scene/same_bytes.h"

namespace kestrel {

uint64_t ShapeVersion::update(const std::vector<Vec3>& vertices, const std::vector<Vec3>& normals,
                              const std::vector<Vec2>& texCoords,
                              const std::vector<uint32_t>& indices) {
    // A version_ of 0 means nothing is stored yet, so the first call always copies and returns 1,
    // even for empty arrays.
    if (version_ != 0 && sameBytes(vertices, vertices_) && sameBytes(normals, normals_) &&
        sameBytes(texCoords, texCoords_) && sameBytes(indices, indices_)) {
        return version_;
    }
    vertices_ = vertices;
    normals_ = normals;
    texCoords_ = texCoords;
    indices_ = indices;
    return ++version_;
}

}  // namespace kestrel
