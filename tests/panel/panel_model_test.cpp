// The GUI-free panel operations on a real scene with real image files: the
// ids a run hands out, loads that fail, selection, level changes, textures
// and project files.

#include "viewer/panel/panel_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "shared/object_counter.h"
#include "tests/support/file_bytes.h"
#include "tests/support/recording_dialogs.h"
#include "tests/support/temp_dir.h"
#include "viewer/panel/mesh_texture.h"
#include "viewer/panel/project_io.h"
#include "viewer/scene/sculpt_builder.h"

namespace kestrel {
namespace {

using test::fileBytes;
using test::writeBytes;

// Tests the panel model against a real Scene and real example image files, as a fresh run of the
// viewer would see them. Each test resets the object counter, so ids can be compared exactly. The
// fixture owns a Scene, a PanelModel bound to it, a temporary folder and a dialog recorder. While
// the fixture lives, every message a call raises lands in reported.messages. Tests add a sculpt
// file and then rebuild the image list, as the panel does, and that rebuild is what moves the
// selection. A SceneSnapshot taken before and after a failing call shows that the failure changed
// no mesh, image, peer record or selection.
const std::string kExamples = KESTREL_EXAMPLES_DIR;
const std::string kSphere = kExamples + "/sphere.png";
const std::string kTorus = kExamples + "/torus.tga";
const std::string kCone = kExamples + "/cone.bmp";
const std::string kChecker = kExamples + "/checker_512.png";

// A peer item with a 64 x 64 picture whose red follows the column and green
// the row (device order: blue in the low byte).
std::unique_ptr<SyncData> peerRecord(const std::string& path, Vec3 scale) {
    auto record = std::make_unique<SyncData>();  // zero-filled
    record->setPath(path);
    record->tag = 7;
    record->peerScale[0] = scale.x;
    record->peerScale[1] = scale.y;
    record->peerScale[2] = scale.z;
    for (int row = 0; row < 64; ++row) {
        for (int col = 0; col < 64; ++col) {
            // Red is col * 4 in bits 16 to 23, green is row * 4 in bits 8 to 15 and blue is 128 in
            // the low byte, so both ramps stay below 256; row 0 column 1 packs to 0x00040080.
            record->pixels[row * 64 + col] =
                uint32_t(col * 4) << 16 | uint32_t(row * 4) << 8 | 128u;
        }
    }
    // The peer scale and pixels set here are what a mesh built from a matching path takes over
    // instead of reading a file.
    return record;
}

// What a test compares to see that the scene did not change.
struct SceneSnapshot {
    std::vector<int32_t> meshIds;
    std::vector<int32_t> imageIds;
    // Only move is recorded, not rotate or scale.
    std::vector<Vec3> moves;
    // Number of peer records, so a failed load that adds or drops one counts as a change.
    size_t syncCount;
    // The image list's selected mesh id, -1 when no sculpt mesh is selected.
    int32_t selectedMeshId;
    // The defaulted comparison checks each member in turn, including the vectors element by
    // element, so a reordering of meshes also counts as a change.
    friend bool operator==(const SceneSnapshot&, const SceneSnapshot&) = default;
};

class PanelModelTest : public ::testing::Test {
protected:
    // Every test starts like a fresh run of the viewer: ids from 0.
    PanelModelTest() { objectCounter() = 0; }

    // Collects ids in scene index order, so two snapshots compare equal only if the same meshes
    // and images sit at the same positions.
    SceneSnapshot snapshot() {
        SceneSnapshot s{
            {}, {}, {}, model.peerRecords().syncList().size(), model.imageList().selectedMeshId()};
        for (int32_t i = 0; i < scene.meshCount(); ++i) {
            s.meshIds.push_back(scene.meshAt(i)->id);
            s.moves.push_back(scene.meshAt(i)->move);
        }
        for (int32_t i = 0; i < scene.imageCount(); ++i) {
            s.imageIds.push_back(scene.imageAt(i)->id);
        }
        return s;
    }

    // Adds an image as the panel's "Load" does, the list rebuilt after it.
    int32_t load(const std::string& path) {
        // Returns the new mesh id, or -1 when the file cannot be used, as
        // FailedLoadLeavesNoMeshAndNoImage checks.
        const int32_t id = model.addSculptFromFile(path);
        model.imageList().rebuildImageList();
        return id;
    }

    test::TempDir dir;
    test::RecordingDialogs reported;
    // Members are built in declaration order, so reported exists before collect refers to it, and
    // collect is destroyed first.
    ScopedDialogs collect{reported};
    Scene scene;
    // Must follow scene, because the model is built with a reference to it.
    PanelModel model{scene};
};

TEST_F(PanelModelTest, FirstImageAfterTheMarkerGetsIdsOneAndTwo) {
    // The marker takes id 0 from the freshly reset counter.
    EXPECT_EQ(model.createAxisMarker(), 0);
    // The image is created before its mesh, so the image gets id 1 and the mesh gets id 2.
    ASSERT_EQ(load(kSphere), 2);

    const ImageBuffer* image = scene.imageAt(0);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->id, 1);
    // The image and mesh names carry their own ids.
    EXPECT_EQ(image->name, "tex 1");
    EXPECT_EQ(image->path, kSphere);
    const Mesh* mesh = scene.meshAt(1);
    EXPECT_EQ(mesh->name, "Mesh 2");
    EXPECT_EQ(mesh->kind, MeshKind::Sculpt);
    EXPECT_EQ(mesh->sculptImageId, 1);
    // Without a level change, meshes are built at level 33, that is 33 x 33 vertices.
    EXPECT_EQ(mesh->level, 33);
    EXPECT_EQ(mesh->vertexCount(), 33 * 33);
    EXPECT_EQ(mesh->peerScale, (Vec3{1, 1, 1}));
    EXPECT_TRUE(mesh->isSelected());
    EXPECT_TRUE(mesh->isVisible());
    // Loading moves the selection to the new sculpt mesh and leaves the marker unselected.
    EXPECT_FALSE(scene.meshAt(0)->isSelected());
    EXPECT_EQ(model.imageList().selectedMeshId(), 2);
    EXPECT_TRUE(reported.messages.empty());
}

TEST_F(PanelModelTest, PathKeepsItsCaseOnDisk) {
    const std::string mixed = dir.file("Tree.PNG");
    // The file is a copy of the sphere under a mixed-case name; the stored path must keep that
    // case.
    writeBytes(mixed, fileBytes(kSphere));
    model.createAxisMarker();
    ASSERT_GE(load(mixed), 0);
    EXPECT_EQ(scene.imageAt(0)->path, mixed);
}

TEST_F(PanelModelTest, FailedLoadLeavesNoMeshAndNoImage) {
    const std::string broken = dir.file("broken.png");
    // These bytes begin like a PNG signature but stop after seven, so the decoder fails instead of
    // the file lookup.
    writeBytes(broken, {0x89, 'P', 'N', 'G', 1, 2, 3});
    const std::string cases[] = {dir.file("missing.png"), broken, ""};
    model.createAxisMarker();
    ASSERT_GE(load(kSphere), 0);
    const SceneSnapshot before = snapshot();
    // Cases are a missing file, a damaged file and an empty path; the empty path must fail without
    // a message, while the other two must report one.
    for (const std::string& path : cases) {
        reported.messages.clear();
        // Calls addSculptFromFile directly, without a list rebuild, so any change to the list or
        // selection would show in the snapshot.
        EXPECT_EQ(model.addSculptFromFile(path), -1) << path;
        EXPECT_EQ(snapshot(), before) << path;
        EXPECT_EQ(reported.messages.empty(), path.empty()) << path;
    }
}

TEST_F(PanelModelTest, PeerPathTakesTheRecordIgnoringCase) {
    model.peerRecords().syncList().push_back(peerRecord("/Work/ITEM_ä.DRP", {1.5f, 2, 0.5f}));
    model.peerRecords().syncList().push_back(peerRecord("/work/other.drp", {3, 3, 3}));
    // The lookup ignores case, including the non-ASCII letter, and returns the record's index.
    EXPECT_EQ(model.peerRecords().findSyncIndex("/work/item_Ä.drp"), 0);
    EXPECT_EQ(model.peerRecords().findSyncIndex("/WORK/OTHER.DRP"), 1);
    // Without the "_ä" part the path matches no record, so the result is -1.
    EXPECT_EQ(model.peerRecords().findSyncIndex("/work/item.drp"), -1);

    model.createAxisMarker();
    // No file exists at this path; the load succeeds only because a record matches it.
    const int32_t id = load("/work/item_Ä.drp");
    ASSERT_GE(id, 0);
    const Mesh& mesh = *scene.findMesh(id);
    EXPECT_EQ(mesh.peerScale, (Vec3{1.5f, 2, 0.5f}));
    const ImageBuffer& image = *scene.findImage(mesh.sculptImageId);
    EXPECT_EQ(image.source, ImageSource::PeerImage);
    // The image keeps the path as it was asked for, not as the record spells it.
    EXPECT_EQ(image.path, "/work/item_Ä.drp");
    // Row 0 column 1 of the record: red 4, green 0, blue 128 after the swap.
    EXPECT_EQ(image.pixels[1], 4u | 0u << 8 | 128u << 16);
}

TEST_F(PanelModelTest, LastMeshSelectedAndNewRowsVisible) {
    model.createAxisMarker();
    const int32_t first = load(kSphere);
    const int32_t second = load(kTorus);
    // The user unticks the first row.
    scene.findMesh(first)->drawFlags &= ~DrawVisible;
    // Values that the spins cannot show, on both meshes.
    for (int32_t id : {first, second}) {
        Mesh& mesh = *scene.findMesh(id);
        mesh.move = {1.239f, -1.239f, 1.23f};
        mesh.rotate = {-90, 450, 12.7f};
        mesh.scale = {2.005f, 1, 0.999f};
    }
    // Loading a third mesh moves the selection to it and leaves the first mesh's unticked state
    // alone.
    const int32_t third = load(kCone);

    EXPECT_FALSE(scene.findMesh(first)->isVisible());
    EXPECT_TRUE(scene.findMesh(second)->isVisible());
    EXPECT_TRUE(scene.findMesh(third)->isVisible());
    EXPECT_FALSE(scene.findMesh(first)->isSelected());
    EXPECT_FALSE(scene.findMesh(second)->isSelected());
    EXPECT_TRUE(scene.findMesh(third)->isSelected());
    EXPECT_EQ(model.imageList().selectedMeshId(), third);
    EXPECT_EQ(model.imageList().selectedMesh(), scene.findMesh(third));
    // Meshes that are not selected keep their values.
    EXPECT_EQ(scene.findMesh(second)->move, (Vec3{1.239f, -1.239f, 1.23f}));

    // Selecting a mesh sends it through the spins.
    Mesh& last = *scene.findMesh(third);
    last.move = {1.239f, -1.239f, 1.23f};
    last.rotate = {-90, 450, 12.7f};
    last.scale = {2.005f, 1, 0.999f};
    // The rebuild sends the selected mesh through the spins: move is cut to hundredths toward zero
    // (-1.239 to -1.23); rotate is wrapped into 0 to 359 and cut (-90 to 270, 450 to 90, 12.7 to
    // 12); scale is cut to hundredths (0.999 to 0.99).
    model.imageList().rebuildImageList();
    EXPECT_EQ(last.move, (Vec3{1.23f, -1.23f, 1.23f}));
    EXPECT_EQ(last.rotate, (Vec3{270, 90, 12}));
    // The 0.99 is spelled as spin position 99 times the 0.01 step, so the exact float compare has
    // the same value to match.
    EXPECT_EQ(last.scale, (Vec3{2, 1, 99 * 0.01f}));
}

TEST_F(PanelModelTest, NoSculptMeshMeansNoSelection) {
    model.createAxisMarker();
    // With only the marker in the scene, no row exists to select.
    model.imageList().rebuildImageList();
    EXPECT_EQ(model.imageList().selectedMeshId(), -1);
    EXPECT_EQ(model.imageList().selectedMesh(), nullptr);
}

TEST_F(PanelModelTest, LevelChangeRebuildsEveryMeshAndKeepsTransforms) {
    model.createAxisMarker();
    const int32_t first = load(kSphere);
    const int32_t second = load(kTorus);
    // model.scene() is the same Scene object the fixture owns.
    ASSERT_TRUE(setTextureFromFile(model.scene(), first, kChecker));
    Mesh& textured = *scene.findMesh(first);
    const int32_t textureId = textured.textureId;
    textured.move = {0.5f, -0.25f, 1};
    textured.rotate = {90, 0, 45};
    textured.scale = {2, 2, 0.5f};

    // Changing the level rebuilds every sculpt mesh from its source in place.
    ASSERT_TRUE(model.setLevel(17));
    EXPECT_EQ(model.currentLevel(), 17);
    for (int32_t id : {first, second}) {
        EXPECT_EQ(scene.findMesh(id)->level, 17);
        EXPECT_EQ(scene.findMesh(id)->vertexCount(), 17 * 17);
        // At level 17 there are 16 x 16 quads, each split into two triangles of three indices: 6 *
        // 16 * 16 = 1536.
        EXPECT_EQ(scene.findMesh(id)->indexCount(), 6 * 16 * 16);
    }
    EXPECT_EQ(textured.move, (Vec3{0.5f, -0.25f, 1}));
    EXPECT_EQ(textured.rotate, (Vec3{90, 0, 45}));
    EXPECT_EQ(textured.scale, (Vec3{2, 2, 0.5f}));
    EXPECT_EQ(textured.textureId, textureId);
    // The texture image itself is untouched; checker_512 is still 512 wide.
    EXPECT_EQ(scene.findImage(textureId)->width, 512);
    EXPECT_EQ(scene.meshAt(0)->kind, MeshKind::AxisMarker);
    // The marker is not a sculpt mesh and keeps its own geometry.
    EXPECT_EQ(scene.meshAt(0)->vertexCount(), 420);

    // Images added later are built at the new level; other levels are refused.
    EXPECT_EQ(scene.findMesh(load(kCone))->vertexCount(), 17 * 17);
    // Only the levels offered by the combo are accepted; 20 is refused and the level stays at 17.
    EXPECT_FALSE(model.setLevel(20));
    EXPECT_EQ(model.currentLevel(), 17);
}

TEST_F(PanelModelTest, TextureLoadReplacesTheOldImageOrKeepsIt) {
    model.createAxisMarker();
    const int32_t meshId = load(kSphere);
    ASSERT_TRUE(setTextureFromFile(model.scene(), meshId, kChecker));
    const int32_t firstTexture = scene.findMesh(meshId)->textureId;
    ASSERT_NE(firstTexture, -1);

    ASSERT_TRUE(setTextureFromFile(model.scene(), meshId, kTorus));
    const int32_t secondTexture = scene.findMesh(meshId)->textureId;
    EXPECT_NE(secondTexture, firstTexture);
    // Replacing a texture removes the previous texture image from the scene, so the count stays at
    // the sculpt image plus one texture.
    EXPECT_EQ(scene.findImage(firstTexture), nullptr);
    EXPECT_EQ(scene.imageCount(), 2);

    // A texture that cannot be read leaves the mesh's texture, and no image behind.
    EXPECT_FALSE(setTextureFromFile(model.scene(), meshId, dir.file("gone.png")));
    EXPECT_EQ(scene.findMesh(meshId)->textureId, secondTexture);
    EXPECT_EQ(scene.imageCount(), 2);
    EXPECT_FALSE(reported.messages.empty());
    // An unknown mesh id is refused, and no image is added.
    EXPECT_FALSE(setTextureFromFile(model.scene(), 12345, kChecker));
    EXPECT_EQ(scene.imageCount(), 2);
}

TEST_F(PanelModelTest, ProjectContentNamesEachMeshsImages) {
    model.createAxisMarker();
    const int32_t plain = load(kSphere);
    const int32_t textured = load(kTorus);
    ASSERT_TRUE(setTextureFromFile(model.scene(), textured, kChecker));

    const ProjectFile project = gatherProject(model);
    // Only sculpt meshes are gathered; the marker is not part of a project.
    ASSERT_EQ(project.meshes.size(), 2u);
    EXPECT_EQ(project.meshes[0].name, scene.findMesh(plain)->name);
    // An ImageRef holds a source, a name and a path; file images have source 0.
    EXPECT_EQ(project.meshes[0].sculpt, (ImageRef{0, "tex 1", kSphere}));
    // A mesh with no texture is written with source -1 and "NONE" as both name and path.
    EXPECT_EQ(project.meshes[0].texture, (ImageRef{-1, "NONE", "NONE"}));
    EXPECT_EQ(project.meshes[0].selectFlags, 0u);
    const int32_t textureId = scene.findMesh(textured)->textureId;
    EXPECT_EQ(project.meshes[1].texture,
              (ImageRef{0, "tex " + std::to_string(textureId), kChecker}));
    // Only the last loaded mesh, which holds the selection, carries kSelectedBit.
    EXPECT_EQ(project.meshes[1].selectFlags, kSelectedBit);
}

TEST_F(PanelModelTest, MarkerOnlySceneSavesAs26Bytes) {
    model.createAxisMarker();
    std::string error;
    ASSERT_TRUE(saveProject(model, dir.file("empty.krv"), error)) << error;
    // With only the marker, no mesh entry is written, so this byte count is the size of an empty
    // project file.
    EXPECT_EQ(fileBytes(dir.file("empty.krv")).size(), 26u);
}

// Builds two textured and untextured meshes and a peer mesh, as a user would.
void buildSampleScene(PanelModel& model) {
    // The record is added first, so the later load of "/peer/item.drp" finds it despite the
    // different case.
    model.peerRecords().syncList().push_back(peerRecord("/peer/Item.drp", {1.5f, 1, 0.5f}));
    model.createAxisMarker();
    // A failing ASSERT inside this helper returns from the helper only; the calling test goes on.
    const int32_t a = model.addSculptFromFile(kSphere);
    model.imageList().rebuildImageList();
    ASSERT_TRUE(setTextureFromFile(model.scene(), a, kChecker));
    Mesh& meshA = *model.scene().findMesh(a);
    meshA.move = {1.239f, -0.5f, 0};  // not selected any more: kept as it is
    meshA.rotate = {10, 20, 30};
    const int32_t b = model.addSculptFromFile("/peer/item.drp");
    model.imageList().rebuildImageList();
    // Set while this mesh is selected; the value is already whole hundredths, so the next rebuild
    // leaves it as 2.
    model.scene().findMesh(b)->scale = {2, 1, 1};
    model.addSculptFromFile(kTorus);
    model.imageList().rebuildImageList();
}

// Saves the sample scene, loads it into a fresh model, and saves again; equal bytes show that
// loading restores everything that saving writes.
TEST_F(PanelModelTest, SaveLoadSaveGivesTheSameBytes) {
    buildSampleScene(model);
    std::string error;
    const std::string first = dir.file("first.krv");
    ASSERT_TRUE(saveProject(model, first, error)) << error;

    // Loaded by a fresh run, the project saves back to the same bytes.
    objectCounter() = 0;
    Scene fresh;
    PanelModel reloaded(fresh);
    // The marker is created first, as at viewer start; loadProject keeps it and adds the meshes
    // after it.
    reloaded.createAxisMarker();
    ASSERT_TRUE(loadProject(reloaded, first, error)) << error;
    // The loading flag is set only while loadProject runs.
    EXPECT_FALSE(reloaded.loadingProject());
    EXPECT_TRUE(reported.messages.empty());
    const std::string second = dir.file("second.krv");
    ASSERT_TRUE(saveProject(reloaded, second, error)) << error;
    EXPECT_EQ(fileBytes(second), fileBytes(first));

    // The peer mesh came back from the stored record, with its scale.
    ASSERT_EQ(fresh.meshCount(), 4);
    EXPECT_EQ(fresh.meshAt(2)->peerScale, (Vec3{1.5f, 1, 0.5f}));
    EXPECT_EQ(fresh.findImage(fresh.meshAt(2)->sculptImageId)->source, ImageSource::PeerImage);
    // The mesh saved with kSelectedBit is selected again after loading.
    EXPECT_EQ(reloaded.imageList().selectedMeshId(), fresh.meshAt(3)->id);
}

TEST_F(PanelModelTest, LoadReplacesTheSceneButKeepsTheMarker) {
    buildSampleScene(model);
    std::string error;
    const std::string saved = dir.file("saved.krv");
    ASSERT_TRUE(saveProject(model, saved, error)) << error;
    const int32_t markerId = scene.meshAt(0)->id;

    ASSERT_TRUE(loadProject(model, saved, error)) << error;
    // Loading into a populated model replaces the sculpt meshes but keeps the same marker object.
    EXPECT_EQ(scene.meshAt(0)->id, markerId);
    EXPECT_EQ(scene.meshCount(), 4);
    // Each mesh has a sculpt image, and one a texture: nothing else is left.
    EXPECT_EQ(scene.imageCount(), 4);
    // Loading the peer mesh does not add a second record for the same path.
    EXPECT_EQ(model.peerRecords().syncList().size(), 1u);
    // This mesh is not selected after the load, so its unrounded move is kept.
    EXPECT_EQ(scene.meshAt(1)->move, (Vec3{1.239f, -0.5f, 0}));
    EXPECT_EQ(scene.findImage(scene.meshAt(1)->textureId)->path, kChecker);
}

TEST_F(PanelModelTest, DamagedProjectChangesNothing) {
    buildSampleScene(model);
    std::string error;
    const std::string saved = dir.file("saved.krv");
    ASSERT_TRUE(saveProject(model, saved, error)) << error;
    const std::vector<uint8_t> bytes = fileBytes(saved);
    const SceneSnapshot before = snapshot();

    // Cuts range from an empty file to one missing only its last byte.
    const size_t cuts[] = {0, 3, 25, 30, bytes.size() / 2, bytes.size() - 1};
    for (size_t cut : cuts) {
        const std::string damaged = dir.file("cut.krv");
        // The same file name is overwritten on each round.
        writeBytes(damaged, std::vector<uint8_t>(bytes.begin(), bytes.begin() + cut));
        error.clear();
        EXPECT_FALSE(loadProject(model, damaged, error)) << cut;
        EXPECT_FALSE(error.empty()) << cut;
        EXPECT_FALSE(model.loadingProject());
        // A failed load must leave the existing scene untouched, not half replaced.
        EXPECT_EQ(snapshot(), before) << cut;
    }
    EXPECT_FALSE(loadProject(model, dir.file("absent.krv"), error));
    // The error for a missing file names that file.
    EXPECT_NE(error.find("absent.krv"), std::string::npos) << error;
    EXPECT_EQ(snapshot(), before);
}

TEST_F(PanelModelTest, MeshesThatCannotComeBackAreLeftOut) {
    ProjectFile project;
    // Builds one project entry by hand, with a sculpt source and path and no texture.
    auto entry = [](int32_t source, const std::string& path) {
        ProjectMesh mesh;
        mesh.name = "Mesh 9";
        mesh.sculpt = {source, "tex 8", path};
        return mesh;
    };
    // The entries are: source 1 (refused as an illegal mesh type), the sphere, source -1 with no
    // sculpt image, a missing file, and the torus.
    project.meshes = {entry(1, "capture"), entry(0, kSphere), entry(-1, "NONE"),
                      entry(0, "/no/such/file.png"), entry(0, kTorus)};
    // The sphere's texture file does not exist; the mesh must still load, without a texture.
    project.meshes[1].texture = {0, "tex 50", dir.file("missing-texture.png")};
    project.meshes[4].texture = {0, "my texture", kChecker};
    std::string error;
    const std::string path = dir.file("mixed.krv");
    ASSERT_TRUE(saveProjectFile(path, project, error)) << error;

    model.createAxisMarker();
    ASSERT_TRUE(loadProject(model, path, error)) << error;
    // Only the sphere and the torus come back, after the marker.
    ASSERT_EQ(scene.meshCount(), 3);
    EXPECT_EQ(scene.findImage(scene.meshAt(1)->sculptImageId)->path, kSphere);
    // Image names are taken from the file as written, not rebuilt from the new ids.
    EXPECT_EQ(scene.findImage(scene.meshAt(1)->sculptImageId)->name, "tex 8");
    EXPECT_EQ(scene.meshAt(1)->textureId, -1);
    EXPECT_EQ(scene.findImage(scene.meshAt(2)->textureId)->name, "my texture");
    // Two sculpt images and one texture; the failed loads left no image.
    EXPECT_EQ(scene.imageCount(), 3);

    // Each refused entry or missing file reports a message; the first one comes from the source 1
    // entry and is compared word for word.
    ASSERT_GE(reported.messages.size(), 3u);
    EXPECT_EQ(reported.messages[0].text, "The mesh of an illegal mesh type was read. ScMode=1");
}

TEST_F(PanelModelTest, RebuildsPickUpAnEditedFile) {
    model.createAxisMarker();
    const std::string path = dir.file("shape.png");
    std::filesystem::copy_file(kSphere, path);
    // The mesh reference stays valid across rebuilds and level changes, and the test relies on
    // that.
    Mesh& mesh = *scene.findMesh(load(path));
    const std::vector<Vec3> sphere = mesh.vertices;

    // "Update" re-reads the file: the mesh follows the edit.
    std::filesystem::copy_file(kExamples + "/mushroom.jpg", path,
                               std::filesystem::copy_options::overwrite_existing);
    // rebuildFromSources reads the sculpt file from disk again instead of using the cached image,
    // and returns 0 here.
    ASSERT_EQ(rebuildFromSources(mesh, scene), 0);
    EXPECT_NE(mesh.vertices, sphere);

    // So does a level change, back to the first shape.
    std::filesystem::copy_file(kSphere, path, std::filesystem::copy_options::overwrite_existing);
    // A level change also reads the file again, so going to 17 and back to 33 gives exactly the
    // sphere's vertices.
    ASSERT_TRUE(model.setLevel(17));
    ASSERT_TRUE(model.setLevel(33));
    EXPECT_EQ(mesh.vertices, sphere);
}

TEST_F(PanelModelTest, VanishedSculptAndTextureFilesKeepTheMeshAndItsPaths) {
    model.createAxisMarker();
    const std::string sculptPath = dir.file("shape.png");
    const std::string texturePath = dir.file("paint.png");
    std::filesystem::copy_file(kSphere, sculptPath);
    std::filesystem::copy_file(kChecker, texturePath);
    const int32_t meshId = load(sculptPath);
    ASSERT_TRUE(setTextureFromFile(scene, meshId, texturePath));
    Mesh& mesh = *scene.findMesh(meshId);
    const std::vector<Vec3> before = mesh.vertices;

    // With both files gone, each rebuild keeps the mesh's last vertices and the texture image in
    // memory.
    std::filesystem::remove(sculptPath);
    std::filesystem::remove(texturePath);
    reported.messages.clear();
    ASSERT_EQ(rebuildFromSources(mesh, scene), 0);
    // Setting the current level again still rebuilds, which is where the second pair of messages
    // comes from.
    ASSERT_TRUE(model.setLevel(33));
    EXPECT_EQ(mesh.vertices, before);
    EXPECT_EQ(scene.findImage(mesh.textureId)->width, 512);
    // One message per file and rebuild.
    EXPECT_EQ(reported.messages.size(), 4u);

    // The project still names both files, so the mesh comes back with them.
    const std::string project = dir.file("scene.krv");
    std::string error;
    // The saved project still holds the sculpt and texture paths, although neither file exists.
    ASSERT_TRUE(saveProject(model, project, error)) << error;
    std::filesystem::copy_file(kSphere, sculptPath);
    std::filesystem::copy_file(kChecker, texturePath);
    ASSERT_TRUE(loadProject(model, project, error)) << error;
    // The loaded mesh replaces the earlier one, leaving the marker and one sculpt mesh.
    ASSERT_EQ(scene.meshCount(), 2);
    const Mesh& loaded = *scene.meshAt(1);
    EXPECT_EQ(scene.findImage(loaded.sculptImageId)->path, sculptPath);
    EXPECT_EQ(scene.findImage(loaded.textureId)->path, texturePath);
    EXPECT_EQ(loaded.vertices, before);
}

}  // namespace
}  // namespace kestrel
