#pragma once
// Shared pieces of the rendering tests: pictures read back from Mesa's
// off-screen renderer, a flat test mesh facing the default camera, and where
// a camera puts a world point on screen.

#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "viewer/scene/mesh.h"
#include "viewer/view/camera.h"

namespace kestrel::test {

struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

inline std::string toString(const Rgb& c) {
    return "(" + std::to_string(c.red) + ", " + std::to_string(c.green) + ", " +
           std::to_string(c.blue) + ")";
}

// RGBA bytes, rows top first.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    Rgb at(int x, int y) const {
        const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + x) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }
    bool isBlack(int x, int y) const { return at(x, y) == Rgb{}; }
};

inline bool isGrey(const Rgb& c) {
    return c.red > 0 && c.red == c.green && c.green == c.blue;
}

struct ScreenPoint {
    int x;
    int y;  // from the top
};

// Where the camera at `distance` with no pan and no rotation draws world
// point p: the eye at (0, distance, 0) looks at the origin with +Z up, so
// screen right is -X and screen up is +Z; 45 degrees of vertical view.
inline ScreenPoint projectDefault(float px, float py, float pz, float distance, int width,
                                  int height) {
    const double focal = 1.0 / std::tan(22.5 * std::numbers::pi / 180.0);
    const double depth = distance - py;
    const double aspect = static_cast<double>(width) / height;
    const double ndcX = focal / aspect * -px / depth;
    const double ndcY = focal * pz / depth;
    return {static_cast<int>(std::floor((ndcX + 1) / 2 * width)),
            static_cast<int>(std::floor(height - (ndcY + 1) / 2 * height))};
}

// Where `camera` draws world point p: p is turned by the camera's
// orientation, shifted by its pan, and then seen as by the default camera.
inline ScreenPoint projectThroughCamera(const Camera& camera, Vec3 p, int width, int height) {
    const std::array<float, 16> m = rotationMatrixFromQuaternion(camera.orientation);
    const float x = m[0] * p.x + m[4] * p.y + m[8] * p.z + camera.pan.x;
    const float y = m[1] * p.x + m[5] * p.y + m[9] * p.z + camera.pan.y;
    const float z = m[2] * p.x + m[6] * p.y + m[10] * p.z + camera.pan.z;
    return projectDefault(x, y, z, camera.distance, width, height);
}

// A flat square of cells x cells quads (two triangles each, row by row from
// the top) in the plane y = depth, centred on the Y axis, side `side`,
// facing +Y. Texture s runs 0..1 from screen left (+X) to right, t from the
// top (+Z) down, so the texture's picture appears upright to the default
// camera.
inline void makeFacingGrid(Mesh& mesh, int cells, float side, float depth = 0) {
    const int n = cells + 1;
    mesh.allocateArrays(n * n, 6 * cells * cells);
    for (int row = 0; row < n; ++row) {
        for (int col = 0; col < n; ++col) {
            const float s = static_cast<float>(col) / cells;
            const float t = static_cast<float>(row) / cells;
            const int v = row * n + col;
            mesh.setVertex(v, {side * (0.5f - s), depth, side * (0.5f - t)});
            mesh.setNormal(v, {0, 1, 0});
            mesh.setTexCoord(v, {s, t});
        }
    }
    size_t at = 0;
    for (int row = 0; row < cells; ++row) {
        for (int col = 0; col < cells; ++col) {
            const auto topLeft = static_cast<uint32_t>(row * n + col);
            const auto bottomLeft = topLeft + static_cast<uint32_t>(n);
            // Counter-clockwise as seen from +Y (screen left/right is +X/-X).
            for (uint32_t v :
                 {topLeft, bottomLeft, topLeft + 1, topLeft + 1, bottomLeft, bottomLeft + 1}) {
                mesh.indices[at++] = v;
            }
        }
    }
    mesh.kind = MeshKind::Sculpt;
}

// Centre of triangle t of the mesh, in mesh space.
inline Vec3 triangleCentre(const Mesh& mesh, int t) {
    Vec3 sum;
    for (int corner = 0; corner < 3; ++corner) {
        const Vec3 v = mesh.vertices[mesh.indices[static_cast<size_t>(3 * t + corner)]];
        sum = {sum.x + v.x / 3, sum.y + v.y / 3, sum.z + v.z / 3};
    }
    return sum;
}

}  // namespace kestrel::test
