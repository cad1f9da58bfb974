// The OBJ export places every vertex where the GL picture draws it: the
// export's positions and normals checked against the modelview matrix that a
// real Mesa context builds for the same mesh.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "viewer/panel/obj_export.h"
#include "viewer/scene/mesh_draw.h"
#include "viewer/scene/scene.h"
#include "viewer/scene/sculpt_builder.h"
#include "viewer/view/offscreen_render.h"

namespace kestrel {
namespace {

struct ObjVectors {
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
};

ObjVectors readVectors(const std::string& obj) {
    ObjVectors out;
    std::istringstream in(obj);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string tag;
        fields >> tag;
        Vec3 v;
        if (tag == "v" && fields >> v.x >> v.y >> v.z) {
            out.positions.push_back(v);
        } else if (tag == "vn" && fields >> v.x >> v.y >> v.z) {
            out.normals.push_back(v);
        }
    }
    return out;
}

// Column-major GL matrix applied to a column vector (x, y, z, w).
Vec3 applyGl(const std::array<double, 16>& m, Vec3 p, double w) {
    auto row = [&](int r) { return m[r] * p.x + m[4 + r] * p.y + m[8 + r] * p.z + m[12 + r] * w; };
    return {static_cast<float>(row(0)), static_cast<float>(row(1)), static_cast<float>(row(2))};
}

// The inverse transpose of the GL matrix's 3 x 3 part applied to a normal,
// computed in double precision independently of the export's arithmetic.
Vec3 glNormal(const std::array<double, 16>& m, Vec3 n) {
    auto a = [&](int r, int c) { return m[c * 4 + r]; };
    double inv[3][3];
    const double det = a(0, 0) * (a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1)) -
                       a(0, 1) * (a(1, 0) * a(2, 2) - a(1, 2) * a(2, 0)) +
                       a(0, 2) * (a(1, 0) * a(2, 1) - a(1, 1) * a(2, 0));
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            const int r1 = (c + 1) % 3, r2 = (c + 2) % 3, c1 = (r + 1) % 3, c2 = (r + 2) % 3;
            inv[r][c] = (a(r1, c1) * a(r2, c2) - a(r1, c2) * a(r2, c1)) / det;
        }
    }
    // (M^-1)^T n
    double out[3];
    for (int r = 0; r < 3; ++r) {
        out[r] = inv[0][r] * n.x + inv[1][r] * n.y + inv[2][r] * n.z;
    }
    const double length = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
    return {static_cast<float>(out[0] / length), static_cast<float>(out[1] / length),
            static_cast<float>(out[2] / length)};
}

TEST(ObjExportMatchesGl, TurnedOnThreeAxesAndScaledUnevenly) {
    Scene scene;
    OffscreenView view{scene};
    std::string error;
    ASSERT_TRUE(view.makeCurrent(16, 16, error)) << error;
    auto getDoublev = reinterpret_cast<decltype(&::glGetDoublev)>(
        OsMesaContextFactory::instance().procAddress("glGetDoublev"));
    ASSERT_NE(getDoublev, nullptr);

    // A small revolved shape: every vertex and normal differs, so a swapped
    // axis or a reversed order shows in some of them.
    Mesh& mesh = *scene.findMesh(scene.createMesh());
    buildAxisMarker(mesh);
    mesh.kind = MeshKind::Sculpt;
    const struct {
        Vec3 rotate, scale, move;
    } cases[] = {
        {{30, -50, 70}, {2, 0.5f, 1.5f}, {0.25f, -1.5f, 3}},
        {{-120, 15, 200}, {0.75f, 3, -1.25f}, {0, 0, 0}},  // mirrored by one negative factor
    };
    for (const auto& c : cases) {
        mesh.rotate = c.rotate;
        mesh.scale = c.scale;
        mesh.move = c.move;
        mesh.peerScale = {1, 1.5f, 1};

        const GlApi& gl = view.gl();
        gl.glMatrixMode(GL_MODELVIEW);
        gl.glLoadIdentity();
        applyModelTransform(mesh, gl);
        std::array<double, 16> modelview{};
        getDoublev(GL_MODELVIEW_MATRIX, modelview.data());

        const ObjVectors obj = readVectors(buildObjText(scene, "x.mtl").obj);
        ASSERT_EQ(obj.positions.size(), mesh.vertices.size());
        ASSERT_EQ(obj.normals.size(), mesh.normals.size());
        for (size_t i = 0; i < mesh.vertices.size(); ++i) {
            const Vec3 expected = applyGl(modelview, mesh.vertices[i], 1);
            EXPECT_NEAR(obj.positions[i].x, expected.x, 1e-4f) << i;
            EXPECT_NEAR(obj.positions[i].y, expected.y, 1e-4f) << i;
            EXPECT_NEAR(obj.positions[i].z, expected.z, 1e-4f) << i;
            if (length(mesh.normals[i]) == 0) {
                continue;
            }
            // Written reversed, to face the side OBJ readers light.
            const Vec3 n = glNormal(modelview, mesh.normals[i]);
            EXPECT_NEAR(obj.normals[i].x, -n.x, 1e-4f) << i;
            EXPECT_NEAR(obj.normals[i].y, -n.y, 1e-4f) << i;
            EXPECT_NEAR(obj.normals[i].z, -n.z, 1e-4f) << i;
        }
    }
}

}  // namespace
}  // namespace kestrel
