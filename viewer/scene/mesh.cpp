/*
 * Holds one mesh's arrays and placement, with its id taken at construction and its name built from
 * that id. Element reads and writes go through two bounds-checked helpers that give nullopt or
 * false instead of touching memory out of range. allocateArrays frees before resizing, so the
 * arrays always come back fresh. anchorWorldPosition builds the placement on the CPU from rotate,
 * scale and move, and roundMoveToHundredths changes `move` in place.
 */
#include "viewer/scene/mesh.h"

#include <cmath>

#include "shared/object_counter.h"

namespace kestrel {
namespace {

template <typename T>
std::optional<T> elementAt(const std::vector<T>& array, int32_t index) {
    // -1 and any index equal to or above the size are both rejected; the negative test runs first
    // because casting -1 to size_t would give a huge value.
    if (index < 0 || static_cast<size_t>(index) >= array.size()) {
        return std::nullopt;
    }
    return array[static_cast<size_t>(index)];
}

template <typename T>
bool setElementAt(std::vector<T>& array, int32_t index, T value) {
    if (index < 0 || static_cast<size_t>(index) >= array.size()) {
        return false;
    }
    array[static_cast<size_t>(index)] = value;
    return true;
}

}  // namespace

// id is declared before name, so it is already set when the name string is built from it.
Mesh::Mesh() : id(takeObjectId()), name("Mesh " + std::to_string(id)) {}

bool Mesh::allocateArrays(int32_t newVertexCount, int32_t newIndexCount) {
    // Checked before freeArrays, so a refused call leaves the old arrays untouched.
    if (newVertexCount < 0 || newIndexCount < 0) {
        return false;
    }
    freeArrays();
    const auto count = static_cast<size_t>(newVertexCount);
    vertices.resize(count);
    normals.resize(count);
    texCoords.resize(count);
    // A zero index count leaves `indices` empty, since freeArrays already emptied it.
    if (newIndexCount != 0) {
        indices.resize(static_cast<size_t>(newIndexCount));
    }
    return true;
}

void Mesh::freeArrays() {
    // Swapping with empty vectors gives the memory back, unlike clear().
    std::vector<Vec3>().swap(vertices);
    std::vector<Vec3>().swap(normals);
    std::vector<Vec2>().swap(texCoords);
    std::vector<uint32_t>().swap(indices);
}

std::optional<Vec3> Mesh::vertex(int32_t index) const {
    return elementAt(vertices, index);
}

bool Mesh::setVertex(int32_t index, Vec3 value) {
    return setElementAt(vertices, index, value);
}

std::optional<Vec3> Mesh::normal(int32_t index) const {
    return elementAt(normals, index);
}

bool Mesh::setNormal(int32_t index, Vec3 value) {
    return setElementAt(normals, index, value);
}

std::optional<Vec2> Mesh::texCoord(int32_t index) const {
    return elementAt(texCoords, index);
}

bool Mesh::setTexCoord(int32_t index, Vec2 value) {
    return setElementAt(texCoords, index, value);
}

Vec3 Mesh::anchorWorldPosition() const {
    // Yaw takes rotate.y and pitch rotate.x; each is converted from degrees to radians.
    const Matrix4 rotation = matrixRotationYawPitchRoll(
        rotate.y * kDegreesToRadians, rotate.x * kDegreesToRadians, rotate.z * kDegreesToRadians);
    const Matrix4 scaling = matrixScaling(scale.x, scale.y, scale.z);
    const Matrix4 translation = matrixTranslation(move.x, move.y, move.z);
    // Row-vector order: the anchor is rotated, then scaled, then moved; `move` is used without
    // rounding here.
    return transformCoord(anchor, matrixMultiply(matrixMultiply(rotation, scaling), translation));
}

void Mesh::roundMoveToHundredths() {
    auto round = [](float v) {
        // The small addend keeps values stored just below a hundredth from dropping one: 0.29f as
        // double is about 0.2899999917, times 100 plus 0.00001 is about 29.0000092, floor 29,
        // giving 0.29. Negatives go down: -0.001 becomes -0.01.
        return static_cast<float>(std::floor(static_cast<double>(v) * 100.0 + 0.00001) * 0.01);
    };
    move = {round(move.x), round(move.y), round(move.z)};
}

}  // namespace kestrel
