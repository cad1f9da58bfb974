#pragma once
// A plain, unoptimised sculpt build kept beside the real one: the same
// float operations in the same order, written the obvious way (a sample
// table, one triangle at a time, every index checked). Tests compare the
// real build against it bit for bit; the scene bench times both.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "viewer/imaging/image_buffer.h"
#include "viewer/scene/mesh.h"
#include "viewer/scene/sculpt_builder.h"

namespace kestrel::test {

inline void referenceNormals(Mesh& mesh) {
    const size_t vertexLimit = std::min(mesh.vertices.size(), mesh.normals.size());
    std::fill_n(mesh.normals.begin(), vertexLimit, Vec3{0, 0, 0});
    for (size_t t = 0; t < mesh.indices.size() / 3; ++t) {
        const uint32_t i0 = mesh.indices[3 * t];
        const uint32_t i1 = mesh.indices[3 * t + 1];
        const uint32_t i2 = mesh.indices[3 * t + 2];
        if (i0 >= vertexLimit || i1 >= vertexLimit || i2 >= vertexLimit) {
            continue;
        }
        const Vec3 v0 = mesh.vertices[i0];
        const Vec3 n = cross(subtract(mesh.vertices[i1], v0), subtract(v0, mesh.vertices[i2]));
        const float len = length(n);
        if (static_cast<double>(len) < 1e-11) {
            continue;
        }
        const Vec3 unit{n.x / len, n.y / len, n.z / len};
        for (uint32_t k : {i0, i1, i2}) {
            Vec3& sum = mesh.normals[k];
            sum = {sum.x + unit.x, sum.y + unit.y, sum.z + unit.z};
        }
    }
    for (size_t k = 0; k < vertexLimit; ++k) {
        Vec3& v = mesh.normals[k];
        const float len = length(v);
        if (static_cast<double>(len) >= 1e-11) {
            v = {v.x / len, v.y / len, v.z / len};
        }
    }
}

// The build as mesh.stitch asks, into fresh arrays; false for a bad n.
inline bool referenceBuildFromSculpt(Mesh& mesh, const ImageBuffer& image, int32_t n) {
    const std::vector<int32_t> table =
        sampleGridIndices(n, image.width, image.height, mesh.stitch.type);
    if (table.empty()) {
        return false;
    }
    mesh.allocateArrays(n * n, 6 * (n - 1) * (n - 1));
    const int64_t stated =
        image.width > 0 && image.height > 0 ? static_cast<int64_t>(image.width) * image.height : 0;
    const int64_t available = std::min(stated, static_cast<int64_t>(image.pixels.size()));
    for (size_t k = 0; k < table.size(); ++k) {
        const int32_t index = table[k];
        const uint32_t p =
            index >= 0 && index < available ? image.pixels[static_cast<size_t>(index)] : 0u;
        Vec3 v{static_cast<float>(p & 255u) / 256.0f - 0.5f,
               static_cast<float>((p >> 8) & 255u) / 256.0f - 0.5f,
               static_cast<float>((p >> 16) & 255u) / 256.0f - 0.5f};
        if (mesh.stitch.mirror) {
            v.x = -v.x;
        }
        mesh.vertices[k] = v;
    }
    auto coordinate = [n](int32_t step) {
        const float value = static_cast<float>(step) / static_cast<float>(n - 1);
        return value >= 1.0f ? 1.0f : value;
    };
    for (int32_t i = 0; i < n; ++i) {
        for (int32_t j = 0; j < n; ++j) {
            mesh.texCoords[static_cast<size_t>(i * n + j)] = {coordinate(j), coordinate(n - 1 - i)};
        }
    }
    // Mirror and invert each turn every triangle around; both together cancel.
    const bool reversed = mesh.stitch.mirror != mesh.stitch.invert;
    size_t at = 0;
    for (int32_t i = 0; i + 1 < n; ++i) {
        for (int32_t j = 0; j + 1 < n; ++j) {
            const auto m = static_cast<uint32_t>(i * n + j);
            const auto row = static_cast<uint32_t>(n);
            const uint32_t first[3] = {m, m + 1, m + row + 1};
            const uint32_t second[3] = {m, m + row + 1, m + row};
            for (const uint32_t* triangle : {first, second}) {
                mesh.indices[at++] = triangle[0];
                mesh.indices[at++] = reversed ? triangle[2] : triangle[1];
                mesh.indices[at++] = reversed ? triangle[1] : triangle[2];
            }
        }
    }
    referenceNormals(mesh);
    mesh.kind = MeshKind::Sculpt;
    mesh.level = n;
    mesh.sculptImageId = image.id;
    return true;
}

}  // namespace kestrel::test
