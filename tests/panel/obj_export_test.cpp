// The OBJ export read back as numbers: counts, the model transform with its
// rounding of `move`, normals, flipped texture coordinates and the materials.

#include "viewer/panel/obj_export.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "shared/file_io.h"
#include "tests/support/expect_vec3.h"
#include "tests/support/recording_dialogs.h"
#include "tests/support/temp_dir.h"
#include "viewer/panel/mesh_texture.h"
#include "viewer/panel/panel_model.h"
#include "viewer/panel/project_io.h"

namespace kestrel {
namespace {

const std::string kExamples = KESTREL_EXAMPLES_DIR;

// One vector per OBJ record kind, each in file order.
struct ObjContent {
    std::vector<std::string> objects;
    std::vector<Vec3> positions;
    std::vector<Vec2> texCoords;
    std::vector<Vec3> normals;
    std::vector<std::vector<int>> faces;  // position indices, 1-based
    std::vector<std::string> materialsUsed;
    std::string mtllib;
};

ObjContent parseObj(const std::string& text) {
    ObjContent out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string tag;
        fields >> tag;
        if (tag == "o") {
            // Taken from the third character on, so object names with spaces stay whole.
            out.objects.push_back(line.substr(2));
        } else if (tag == "v" || tag == "vn") {
            Vec3 v;
            fields >> v.x >> v.y >> v.z;
            (tag == "v" ? out.positions : out.normals).push_back(v);
        } else if (tag == "vt") {
            Vec2 t;
            fields >> t.s >> t.t;
            out.texCoords.push_back(t);
        } else if (tag == "f") {
            std::vector<int> face;
            std::string corner;
            while (fields >> corner) {
                // Only the position index of each corner is kept; the check below holds the other
                // two equal to it.
                face.push_back(std::stoi(corner.substr(0, corner.find('/'))));
                // v/vt/vn share one index per corner.
                EXPECT_EQ(corner, std::to_string(face.back()) + "/" + std::to_string(face.back()) +
                                      "/" + std::to_string(face.back()));
            }
            out.faces.push_back(face);
        } else if (tag == "usemtl") {
            // "usemtl " and "mtllib " are both 7 characters long, so the rest of the line is the
            // name.
            out.materialsUsed.push_back(line.substr(7));
        } else if (tag == "mtllib") {
            out.mtllib = line.substr(7);
        }
    }
    return out;
}

using test::expectNear;

class ObjExportTest : public ::testing::Test {
protected:
    // The marker comes first, as in the viewer panel model, so added sculpts follow it.
    ObjExportTest() { model.createAxisMarker(); }

    Mesh& add(const std::string& file) {
        const int32_t id = model.addSculptFromFile(kExamples + "/" + file);
        model.imageList().rebuildImageList();
        // A negative id is treated as a failed load and reported with the file name.
        EXPECT_GE(id, 0) << file;
        return *scene.findMesh(id);
    }

    test::TempDir dir;
    test::RecordingDialogs reported;
    ScopedDialogs collect{reported};
    Scene scene;
    PanelModel model{scene};
};

TEST_F(ObjExportTest, OneObjectPerVisibleMeshWithSharedIndices) {
    // At level 9 each mesh has 9 * 9 = 81 vertices and 2 * 8 * 8 = 128 triangles.
    ASSERT_TRUE(model.setLevel(9));
    Mesh& first = add("sphere.png");
    Mesh& second = add("torus.tga");
    Mesh& hidden = add("cone.bmp");
    hidden.drawFlags &= ~DrawVisible;

    const ObjContent obj = parseObj(buildObjText(scene, "scene.mtl").obj);
    EXPECT_EQ(obj.mtllib, "scene.mtl");
    // Neither the axis marker nor the hidden cone gives an object.
    EXPECT_EQ(obj.objects, (std::vector<std::string>{first.name, second.name}));
    EXPECT_EQ(obj.positions.size(), 2u * 81);
    EXPECT_EQ(obj.texCoords.size(), 2u * 81);
    EXPECT_EQ(obj.normals.size(), 2u * 81);
    ASSERT_EQ(obj.faces.size(), 2u * 128);
    EXPECT_EQ(obj.materialsUsed.size(), 2u);
    for (size_t f = 0; f < obj.faces.size(); ++f) {
        const size_t mesh = f / 128;
        const Mesh& source = mesh == 0 ? first : second;
        // Corners in the order the viewer draws them.
        const size_t t = (f % 128) * 3;
        // OBJ indices are 1-based and count across all objects, so the second mesh's corners start
        // at 81 + 1 = 82.
        const int offset = int(mesh * 81) + 1;
        EXPECT_EQ(obj.faces[f], (std::vector<int>{offset + int(source.indices[t]),
                                                  offset + int(source.indices[t + 1]),
                                                  offset + int(source.indices[t + 2])}));
    }
}

TEST_F(ObjExportTest, PositionsAndNormalsFollowTheDrawnTransform) {
    Mesh& mesh = add("sphere.png");
    mesh.move = {0.126f, -0.004f, 2.345f};
    mesh.rotate = {0, 0, 90};
    mesh.scale = {2, 1, 1};
    mesh.peerScale = {1.5f, 1, 0.5f};
    // The copy is taken first because the export changes `move`.
    const Mesh original = mesh;

    const ObjContent obj = parseObj(buildObjText(scene, "x.mtl").obj);
    // The move is rounded down to hundredths for good, as drawing does.
    EXPECT_EQ(mesh.move, (Vec3{0.12f, -0.01f, 2.34f}));
    ASSERT_EQ(obj.positions.size(), original.vertices.size());
    // Every 97th vertex is sampled.
    for (size_t i = 0; i < original.vertices.size(); i += 97) {
        // Scaled by (3, 1, 0.5), turned 90 degrees about Z, then moved.
        const Vec3 v = original.vertices[i];
        // The scales multiply to (2 * 1.5, 1 * 1, 1 * 0.5) = (3, 1, 0.5). A 90 degree turn about Z
        // then maps (x, y) to (-y, x), so (3x, y, 0.5z) becomes (-y, 3x, 0.5z).
        expectNear(obj.positions[i], {-v.y + 0.12f, 3 * v.x - 0.01f, 0.5f * v.z + 2.34f}, 1e-5f);

        const Vec3 n = original.normals[i];
        // Inverse transpose: divided by the scale, then turned, then unit
        // length, and reversed to face the triangles' front side.
        Vec3 expected{n.y, -n.x / 3, -n.z / 0.5f};
        const float length =
            std::sqrt(expected.x * expected.x + expected.y * expected.y + expected.z * expected.z);
        // A zero-length normal is left at zero rather than divided by zero.
        if (length > 0) {
            expected = {expected.x / length, expected.y / length, expected.z / length};
        }
        expectNear(obj.normals[i], expected, 1e-5f);

        // Picture row 0 is t = 0 for us and t = 1 in OBJ.
        EXPECT_EQ(obj.texCoords[i].s, original.texCoords[i].s);
        // A small tolerance allows for rounding in 1 - t.
        EXPECT_NEAR(obj.texCoords[i].t, 1 - original.texCoords[i].t, 1e-7f);
    }
}

TEST_F(ObjExportTest, FacesTurnCounterClockwiseTowardsTheirNormals) {
    Mesh& mesh = add("sphere.png");
    // The scales have zero, one, two and one negative factors. An odd number of them mirrors the
    // mesh, which the winding must follow.
    const Vec3 scales[] = {{1, 1, 1}, {-1, 1, 1}, {2, -1, -0.5f}, {1, 1, -3}};
    for (const Vec3& scale : scales) {
        mesh.scale = scale;
        const ObjContent obj = parseObj(buildObjText(scene, "x.mtl").obj);
        int agreeing = 0;
        int opposed = 0;
        for (const auto& face : obj.faces) {
            const Vec3 p0 = obj.positions[face[0] - 1];
            // The cross product of the edges gives the face's facing from its corner order alone.
            const Vec3 geometric = cross(subtract(obj.positions[face[1] - 1], p0),
                                         subtract(obj.positions[face[2] - 1], p0));
            const Vec3 n0 = obj.normals[face[0] - 1];
            const Vec3 n1 = obj.normals[face[1] - 1];
            const Vec3 n2 = obj.normals[face[2] - 1];
            const float d =
                dot(geometric, {n0.x + n1.x + n2.x, n0.y + n1.y + n2.y, n0.z + n1.z + n2.z});
            // Faces with a dot product within 1e-9 of zero count as neither, so degenerate
            // triangles do not fail the test.
            agreeing += d > 1e-9f;
            opposed += d < -1e-9f;
        }
        EXPECT_EQ(opposed, 0) << scale.x << " " << scale.y << " " << scale.z;
        // A level-33 mesh has 2 * 32 * 32 = 2048 faces, and more than 1900 of them must clearly
        // agree.
        EXPECT_GT(agreeing, 1900) << scale.x << " " << scale.y << " " << scale.z;
    }
}

TEST_F(ObjExportTest, FlatScaleKeepsNormalsDefined) {
    Mesh& mesh = add("sphere.png");
    // A zero scale factor would divide by zero in the inverse transpose. Every normal must still
    // come out finite.
    mesh.scale = {1, 0, 1};
    const ObjContent obj = parseObj(buildObjText(scene, "x.mtl").obj);
    for (const Vec3& n : obj.normals) {
        ASSERT_TRUE(std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.z));
    }
}

TEST_F(ObjExportTest, MaterialNamesTheTextureFile) {
    Mesh& plain = add("sphere.png");
    Mesh& textured = add("torus.tga");
    ASSERT_TRUE(setTextureFromFile(model.scene(), textured.id, kExamples + "/checker_512.png"));

    const std::string mtl = buildObjText(scene, "x.mtl").mtl;
    // An untextured mesh gets Kd 0.7 and no map.
    EXPECT_NE(mtl.find("newmtl mesh_" + std::to_string(plain.id) + "\nKd 0.7 0.7 0.7\n"),
              std::string::npos)
        << mtl;
    const std::string texturePath =
        std::filesystem::absolute(kExamples + "/checker_512.png").string();
    // A textured mesh gets Kd 0.8 and the texture's absolute path.
    EXPECT_NE(mtl.find("newmtl mesh_" + std::to_string(textured.id) + "\nKd 0.8 0.8 0.8\nmap_Kd " +
                       texturePath + "\n"),
              std::string::npos)
        << mtl;
    // No second map_Kd appears, so only the textured mesh has a map.
    EXPECT_EQ(mtl.find("map_Kd", mtl.find("map_Kd") + 1), std::string::npos);
}

TEST_F(ObjExportTest, WritesBothFilesOrNone) {
    add("sphere.png");
    std::string error;
    const std::string objPath = dir.file("Scene.OBJ");
    ASSERT_TRUE(exportObj(scene, objPath, error)) << error;
    // The extension is replaced even in upper case, so Scene.OBJ pairs with Scene.mtl.
    EXPECT_EQ(mtlPathFor(objPath), dir.file("Scene.mtl"));
    std::vector<uint8_t> bytes;
    // Reading is limited to 1 << 24 bytes (16 MiB).
    ASSERT_TRUE(readFileBytes(objPath, 1 << 24, bytes, error)) << error;
    const ObjContent obj = parseObj(std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(obj.mtllib, "Scene.mtl");
    // 33 * 33 positions, from the level of a freshly loaded sculpt.
    EXPECT_EQ(obj.positions.size(), 33u * 33);
    EXPECT_TRUE(std::filesystem::exists(dir.file("Scene.mtl")));
    // A path without an extension gets ".mtl" appended.
    EXPECT_EQ(mtlPathFor("/a/b/mesh"), "/a/b/mesh.mtl");

    const std::string unwritable = dir.file("no-such-dir/scene.obj");
    EXPECT_FALSE(exportObj(scene, unwritable, error));
    EXPECT_NE(error.find("no-such-dir"), std::string::npos) << error;
    // The error names the missing directory, and the export does not create it.
    EXPECT_FALSE(std::filesystem::exists(dir.file("no-such-dir")));
}

}  // namespace
}  // namespace kestrel
