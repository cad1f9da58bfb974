#pragma once
// A number that moves whenever a mesh's drawn arrays (vertices, normals,
// texture coordinates, indices) change, so that copies kept elsewhere (the
// graphics side's buffer objects) know when to be filled again. The arrays
// are compared by value with what they held when last looked at, so every
// way of rebuilding or editing a mesh is seen; the mesh's arrays are plain
// vectors that many writers fill.

#include <cstdint>
#include <vector>

#include "shared/math3d.h"

namespace kestrel {

class ShapeVersion {
public:
    // The version of the arrays as they are now: the last one returned while
    // they stay as they were, a new one (never 0) when any of them changed.
    uint64_t update(const std::vector<Vec3>& vertices, const std::vector<Vec3>& normals,
                    const std::vector<Vec2>& texCoords, const std::vector<uint32_t>& indices);

private:
    std::vector<Vec3> vertices_;
    std::vector<Vec3> normals_;
    std::vector<Vec2> texCoords_;
    std::vector<uint32_t> indices_;
    uint64_t version_ = 0;
};

}  // namespace kestrel
