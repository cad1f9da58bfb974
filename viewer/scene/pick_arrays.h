#pragma once
// The vertex arrays of one mesh's identification picture: every triangle's
// three corners unshared and all three in the triangle's pick colour, so
// that one array draw gives each triangle its own flat colour. Built from the
// mesh's vertices and indices and its list index, and kept while those stay
// as they were; they are compared by value, so that every way of rebuilding
// or editing a mesh is seen.

#include <cstdint>
#include <vector>

#include "shared/math3d.h"

namespace kestrel {

// The identification colour of triangle `triangle` (counted in index-list
// order) of the mesh at list index `meshIndex`: red = index + 1 (0 for -1,
// a mesh not in the list), green and blue the triangle number's low and
// high byte, all modulo 256.
struct PickColor {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};
PickColor pickColor(int32_t meshIndex, int32_t triangle);

class PickArrays {
public:
    // Rebuilds what changed: the corners when the vertices or indices did,
    // the colours when the list index or the triangle count did. Every index
    // must be below vertices.size(); a last incomplete triangle is left out.
    void update(const std::vector<Vec3>& vertices, const std::vector<uint32_t>& indices,
                int32_t meshIndex);

    // Three entries per triangle, in index-list order.
    const std::vector<Vec3>& corners() const { return corners_; }
    const std::vector<PickColor>& colors() const { return colors_; }

private:
    std::vector<Vec3> builtVertices_;
    std::vector<uint32_t> builtIndices_;
    int32_t builtMeshIndex_ = -1;
    std::vector<Vec3> corners_;
    std::vector<PickColor> colors_;
};

}  // namespace kestrel
