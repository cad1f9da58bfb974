// A mesh's stitching through the panel's operations: set on one mesh, kept
// by rebuilds, stored in projects (and only there where it is not the
// default), and carried into the OBJ export.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shared/object_counter.h"
#include "tests/support/file_bytes.h"
#include "tests/support/recording_dialogs.h"
#include "tests/support/reference_sculpt_build.h"
#include "tests/support/temp_dir.h"
#include "viewer/panel/mesh_texture.h"
#include "viewer/panel/obj_export.h"
#include "viewer/panel/panel_model.h"
#include "viewer/panel/project_io.h"

namespace kestrel {
namespace {

using test::fileBytes;
using test::writeBytes;

const std::string kExamples = KESTREL_EXAMPLES_DIR;
const std::string kSphere = kExamples + "/sphere.png";
const std::string kTorus = kExamples + "/torus.tga";
const std::string kChecker = kExamples + "/checker_512.png";

// The mesh's arrays are those of a plain build of its image with `stitch`.
void expectBuiltWith(const Scene& scene, const Mesh& mesh, const StitchOptions& stitch,
                     int32_t level) {
    Mesh expected;
    expected.stitch = stitch;
    ASSERT_TRUE(
        test::referenceBuildFromSculpt(expected, *scene.findImage(mesh.sculptImageId), level));
    EXPECT_EQ(mesh.stitch, stitch);
    EXPECT_EQ(mesh.vertices, expected.vertices);
    EXPECT_EQ(mesh.indices, expected.indices);
    EXPECT_EQ(mesh.normals, expected.normals);
}

class MeshStitchTest : public ::testing::Test {
protected:
    MeshStitchTest() {
        // The shared counter is reset so every test starts from the same count. The reload below
        // resets it again so its resave can match byte for byte.
        objectCounter() = 0;
        // The marker takes slot 0, so loaded sculpts sit at meshAt(1) onward and the marker can be
        // reached as meshAt(0).
        model.createAxisMarker();
    }

    int32_t load(const std::string& path) {
        const int32_t id = model.addSculptFromFile(path);
        // The image list is rebuilt after each add so the model's list includes the new image
        // before later operations.
        model.imageList().rebuildImageList();
        return id;
    }

    test::TempDir dir;
    test::RecordingDialogs reported;
    ScopedDialogs collect{reported};
    Scene scene;
    PanelModel model{scene};
};

TEST_F(MeshStitchTest, RestitchingRebuildsOneMeshAndKeepsTheRest) {
    const int32_t sphere = load(kSphere);
    const int32_t torus = load(kTorus);
    ASSERT_TRUE(setTextureFromFile(scene, torus, kChecker));
    Mesh& mesh = *scene.findMesh(torus);
    mesh.move = {0.5f, -1, 2};
    mesh.rotate = {10, 20, 30};
    mesh.scale = {2, 1, 0.5f};
    // The texture and selection are recorded so the restitch can be shown to keep them.
    const int32_t textureId = mesh.textureId;
    const uint32_t selectFlags = mesh.selectFlags;
    const std::vector<Vec3> sphereVertices = scene.findMesh(sphere)->vertices;

    const StitchOptions torusMirrored{StitchType::Torus, true, false};
    ASSERT_TRUE(model.setMeshStitch(torus, torusMirrored));
    // 33 is the level a freshly loaded sculpt has here.
    expectBuiltWith(scene, mesh, torusMirrored, 33);
    EXPECT_EQ(mesh.move, (Vec3{0.5f, -1, 2}));
    EXPECT_EQ(mesh.rotate, (Vec3{10, 20, 30}));
    EXPECT_EQ(mesh.scale, (Vec3{2, 1, 0.5f}));
    EXPECT_EQ(mesh.textureId, textureId);
    EXPECT_EQ(mesh.selectFlags, selectFlags);
    EXPECT_EQ(scene.findMesh(sphere)->vertices, sphereVertices);
    // The sphere keeps both its vertices and the default stitching.
    EXPECT_EQ(scene.findMesh(sphere)->stitch, StitchOptions{});

    // A level change rebuilds from the files and keeps each mesh's stitching.
    ASSERT_TRUE(model.setLevel(9));
    expectBuiltWith(scene, mesh, torusMirrored, 9);
    expectBuiltWith(scene, *scene.findMesh(sphere), {}, 9);

    // The axis marker and unknown meshes are refused and left alone.
    const int32_t markerVertices = scene.meshAt(0)->vertexCount();
    EXPECT_FALSE(model.setMeshStitch(scene.meshAt(0)->id, torusMirrored));
    EXPECT_EQ(scene.meshAt(0)->vertexCount(), markerVertices);
    EXPECT_EQ(scene.meshAt(0)->stitch, StitchOptions{});
    // 9999 names no mesh in the scene.
    EXPECT_FALSE(model.setMeshStitch(9999, torusMirrored));
}

TEST_F(MeshStitchTest, ProjectsKeepEachMeshsStitching) {
    load(kSphere);
    const int32_t torus = load(kTorus);
    const std::string plain = dir.file("plain.krv");
    std::string error;
    // Both meshes have the default stitching here, which gives the reference file.
    ASSERT_TRUE(saveProject(model, plain, error)) << error;

    const StitchOptions planeInverted{StitchType::Plane, false, true};
    ASSERT_TRUE(model.setMeshStitch(torus, planeInverted));
    const std::string stitched = dir.file("stitched.krv");
    ASSERT_TRUE(saveProject(model, stitched, error)) << error;
    // A non-default stitching changes the saved bytes.
    EXPECT_NE(fileBytes(stitched), fileBytes(plain));

    // Back to the default: the file is byte for byte the plain one.
    ASSERT_TRUE(model.setMeshStitch(torus, {}));
    const std::string again = dir.file("again.krv");
    ASSERT_TRUE(saveProject(model, again, error)) << error;
    // Matching bytes show that a default stitching adds nothing to the file.
    EXPECT_EQ(fileBytes(again), fileBytes(plain));

    // The counter reset and the marker repeat the fixture's setup, so the loaded meshes land at
    // the same slots and the resave can match.
    objectCounter() = 0;
    Scene fresh;
    PanelModel reloaded(fresh);
    reloaded.createAxisMarker();
    ASSERT_TRUE(loadProject(reloaded, stitched, error)) << error;
    EXPECT_TRUE(reported.messages.empty());
    // Three meshes: the marker, the sphere and the torus.
    ASSERT_EQ(fresh.meshCount(), 3);
    expectBuiltWith(fresh, *fresh.meshAt(1), {}, 33);
    expectBuiltWith(fresh, *fresh.meshAt(2), planeInverted, 33);
    const std::string resaved = dir.file("resaved.krv");
    ASSERT_TRUE(saveProject(reloaded, resaved, error)) << error;
    // An identical resave shows that loading and saving again loses nothing.
    EXPECT_EQ(fileBytes(resaved), fileBytes(stitched));
}

TEST_F(MeshStitchTest, UnreadableOptionsLoadTheMeshWithAWarning) {
    const int32_t torus = load(kTorus);
    ASSERT_TRUE(model.setMeshStitch(torus, {StitchType::Cylinder, true, true}));
    const std::string path = dir.file("damaged.krv");
    std::string error;
    ASSERT_TRUE(saveProject(model, path, error)) << error;
    // The payload is the 10 bytes before the end marker (4 + 2 * 19 bytes):
    // its version becomes one no reader knows.
    std::vector<uint8_t> bytes = fileBytes(path);
    // For a file of N bytes this gives N - 42 - 10 = N - 52.
    const size_t payloadAt = bytes.size() - (4 + 2 * 19) - 10;
    // This guard fails the test if the offset misses the version byte, instead of letting it
    // damage some other byte.
    ASSERT_EQ(bytes[payloadAt], 1);
    bytes[payloadAt] = 77;
    writeBytes(path, bytes);

    objectCounter() = 0;
    Scene fresh;
    PanelModel reloaded(fresh);
    reloaded.createAxisMarker();
    ASSERT_TRUE(loadProject(reloaded, path, error)) << error;
    ASSERT_EQ(fresh.meshCount(), 2);
    // The mesh still loads, falling back to the default stitching.
    expectBuiltWith(fresh, *fresh.meshAt(1), {}, 33);
    ASSERT_EQ(reported.messages.size(), 1u);
    EXPECT_EQ(reported.messages[0].text, kMeshOptionsLeftOutMessage);
    // Only one message is shown, and its detail names the unreadable version.
    EXPECT_NE(reported.messages[0].detail.find("version 77"), std::string::npos)
        << reported.messages[0].detail;
}

TEST_F(MeshStitchTest, ObjExportTakesTheStitchedMesh) {
    const int32_t sphere = load(kSphere);
    // The plain export is taken before the stitching changes.
    const std::string plain = buildObjText(scene, "m.mtl").obj;
    ASSERT_TRUE(model.setMeshStitch(sphere, {StitchType::Sphere, false, true}));
    const std::string inverted = buildObjText(scene, "m.mtl").obj;

    // Inverting keeps every position and turns every face around.
    auto lines = [](const std::string& text, const std::string& start) {
        std::vector<std::string> found;
        size_t at = 0;
        while ((at = text.find("\n" + start, at)) != std::string::npos) {
            const size_t end = text.find('\n', at + 1);
            found.push_back(text.substr(at + 1, end - at - 1));
            at = end;
        }
        return found;
    };
    // Inverting leaves the vertex positions unchanged.
    EXPECT_EQ(lines(inverted, "v "), lines(plain, "v "));
    const auto plainFaces = lines(plain, "f ");
    const auto invertedFaces = lines(inverted, "f ");
    ASSERT_EQ(invertedFaces.size(), plainFaces.size());
    ASSERT_FALSE(plainFaces.empty());
    // Each face is compared at the same index, and every one must differ.
    for (size_t k = 0; k < plainFaces.size(); ++k) {
        EXPECT_NE(invertedFaces[k], plainFaces[k]) << k;
    }
}

}  // namespace
}  // namespace kestrel
