#pragma once
// One drawable object of the 3D scene: a sculpt mesh built from a sculpt map
// or the three-arrow axis marker. Owns its vertex, normal, texture-coordinate
// and index arrays (an empty vector stands for "no array").

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shared/math3d.h"
#include "viewer/scene/pick_arrays.h"
#include "viewer/scene/stitching.h"

namespace kestrel {

enum class MeshKind : int32_t { Empty = 1, Sculpt = 2, AxisMarker = 101 };

// selectFlags: bit 31 marks the selected mesh.
inline constexpr uint32_t kSelectedBit = 0x80000000u;
// drawFlags: bits 0-15 the GL primitive mode, plus two flags.
inline constexpr uint32_t kDrawModeMask = 0x0000FFFFu;
inline constexpr uint32_t DrawNoTexture = 0x01000000u;
inline constexpr uint32_t DrawVisible = 0x10000000u;
inline constexpr uint32_t kDefaultDrawFlags = 0x10000004u;  // visible, GL_TRIANGLES

class Mesh {
public:
    Mesh();  // takes the next object id; named "Mesh %d"

    int32_t id;
    std::string name;
    uint32_t selectFlags = 0;
    MeshKind kind = MeshKind::Empty;
    std::vector<Vec3> vertices;
    std::vector<Vec3> normals;
    std::vector<Vec2> texCoords;
    std::vector<uint32_t> indices;
    int32_t sculptImageId = -1;
    int32_t level = 0;     // no meaning until the first build
    Vec3 rotate{0, 0, 0};  // degrees about X, Y, Z
    Vec3 move{0, 0, 0};
    Vec3 scale{1, 1, 1};
    Vec3 peerScale{1, 1, 1};
    int32_t textureId = -1;
    uint32_t drawFlags = kDefaultDrawFlags;
    Vec3 anchor{0, 0, 0};  // no operation changes it
    StitchOptions stitch;  // how a sculpt build closes the grid
    // The pick pass's arrays, kept between frames.
    PickArrays pickArrays;

    int32_t vertexCount() const { return static_cast<int32_t>(vertices.size()); }
    int32_t normalCount() const { return static_cast<int32_t>(normals.size()); }
    int32_t texCoordCount() const { return static_cast<int32_t>(texCoords.size()); }
    int32_t indexCount() const { return static_cast<int32_t>(indices.size()); }

    bool isSelected() const { return (selectFlags & kSelectedBit) != 0; }
    bool isVisible() const { return (drawFlags & DrawVisible) != 0; }

    // Replaces all four arrays: vertexCount positions and normals, as many
    // zeroed texture coordinates, and indexCount indices (none when 0).
    // false, nothing changed, for a negative count.
    bool allocateArrays(int32_t vertexCount, int32_t indexCount);
    void freeArrays();

    // Element access; nullopt / false when index is not below the matching count.
    std::optional<Vec3> vertex(int32_t index) const;
    bool setVertex(int32_t index, Vec3 value);
    std::optional<Vec3> normal(int32_t index) const;
    bool setNormal(int32_t index, Vec3 value);
    std::optional<Vec2> texCoord(int32_t index) const;
    bool setTexCoord(int32_t index, Vec2 value);

    // Rounds each component of `move` down to hundredths (floor(v * 100 +
    // 0.00001) / 100, in double precision), for good: drawing does this every
    // time it places the mesh.
    void roundMoveToHundredths();

    // `anchor` carried by rotation (yaw = rotate.y, pitch = rotate.x,
    // roll = rotate.z, degrees), then `scale`, then `move` (as stored).
    Vec3 anchorWorldPosition() const;
};

}  // namespace kestrel
