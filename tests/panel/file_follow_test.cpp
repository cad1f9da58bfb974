// Following saved files without a display: which files a scene follows,
// which meshes a file feeds, the rebuild of those meshes (placement kept, a
// half-written file survived without a message) and the settling wait.

#include "viewer/panel/file_follow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/watch/file_watch.h"
#include "tests/support/file_bytes.h"
#include "tests/support/recording_dialogs.h"
#include "tests/support/temp_dir.h"
#include "viewer/scene/sculpt_builder.h"

namespace kestrel {
namespace {

using test::fileBytes;
using test::writeBytes;

// The example images come from the directory the build passes in as KESTREL_EXAMPLES_DIR. Tests
// that overwrite a file work on copies in the temp dir, so the examples themselves stay unchanged.
const std::string kExamples = KESTREL_EXAMPLES_DIR;

// Each test gets a fresh temp dir holding map.png (a copy of sphere.png) and paint.png (a copy of
// checker_512.png). It also gets a scene whose first mesh is an axis marker, and dialogs collected
// in `recorded` so a test can check that nothing was reported.
class FileFollowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The marker gives the scene a mesh that is not built from a file, and it must not show up
        // among the followed files.
        buildAxisMarker(*scene.findMesh(scene.createMesh()));
        std::filesystem::copy_file(kExamples + "/sphere.png", sculptPath);
        std::filesystem::copy_file(kExamples + "/checker_512.png", texturePath);
    }

    // The image is created inside the scene so meshes can refer to it by id. A failed load only
    // marks the test failed, naming the path, and the image is still returned.
    ImageBuffer& loadImage(const std::string& path) {
        ImageBuffer& image = *scene.findImage(scene.createImage());
        EXPECT_TRUE(image.loadImageFile(path)) << path;
        return image;
    }

    // A return of 0 from buildFromSculpt is taken as success. Level 17 is the level every rebuild
    // in these tests is checked against.
    Mesh& addSculpt(const std::string& path, int32_t textureId = -1) {
        ImageBuffer& image = loadImage(path);
        Mesh& mesh = *scene.findMesh(scene.createMesh());
        EXPECT_EQ(buildFromSculpt(mesh, image, 17), 0);
        mesh.textureId = textureId;
        return mesh;
    }

    // The vertices a fresh build of `path` gives at level 17.
    std::vector<Vec3> builtFrom(const std::string& path) {
        ImageBuffer image;
        EXPECT_TRUE(image.loadImageFile(path));
        Mesh mesh;
        buildFromSculpt(mesh, image, 17);
        return mesh.vertices;
    }

    test::TempDir dir;
    // Members are initialised in declaration order, so `dir` must come before these paths, which
    // are built from it. Likewise `recorded` must come before `scoped`, which is given it.
    const std::string sculptPath = dir.file("map.png");
    const std::string texturePath = dir.file("paint.png");
    test::RecordingDialogs recorded;
    ScopedDialogs scoped{recorded};
    Scene scene;
};

TEST_F(FileFollowTest, FollowsTheFilesOfSculptMeshesAndFindsTheirUsers) {
    ImageBuffer& paint = loadImage(texturePath);
    Mesh& first = addSculpt(sculptPath, paint.id);
    // Reached by another spelling; shares the texture.
    Mesh& second = addSculpt(kExamples + "/../examples/torus.tga", paint.id);
    // A texture image without a file (as a capture leaves it) is not followed.
    ImageBuffer& captured = *scene.findImage(scene.createImage());
    captured.source = ImageSource::WindowCapture;
    captured.path = dir.file("captured.bmp");
    Mesh& third = addSculpt(kExamples + "/cone.bmp", captured.id);

    // The torus was added through a path containing "/../examples/". The check expects it under
    // its normalFilePath spelling.
    const std::string torus = normalFilePath(kExamples + "/torus.tga");
    std::vector<std::string> expected = {sculptPath, texturePath, torus,
                                         normalFilePath(kExamples + "/cone.bmp")};
    // Sorted, because followedFiles is expected in sorted order. paint.png appears once even
    // though two meshes use it.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(followedFiles(scene), expected);

    // Both meshes sharing the texture are returned, in the order they were added.
    EXPECT_EQ(meshesUsingFile(scene, texturePath), (std::vector<int32_t>{first.id, second.id}));
    EXPECT_EQ(meshesUsingFile(scene, torus), std::vector<int32_t>{second.id});
    // The cone uses the captured image, yet its path finds no users, because a WindowCapture image
    // is not followed.
    EXPECT_TRUE(meshesUsingFile(scene, captured.path).empty());
    EXPECT_TRUE(meshesUsingFile(scene, dir.file("other.png")).empty());
    (void)third;
}

TEST_F(FileFollowTest, AChangedSculptMapRebuildsItsMeshInPlace) {
    Mesh& mesh = addSculpt(sculptPath);
    Mesh& other = addSculpt(kExamples + "/torus.tga");
    mesh.selectFlags = kSelectedBit;
    mesh.move = {0.25f, -0.5f, 0.75f};
    mesh.rotate = {10, 20, 30};
    mesh.scale = {1.5f, 2, 0.5f};
    const std::vector<Vec3> otherBefore = other.vertices;

    // An image of another size (64 wide) makes the rebuild show in both the vertices and the image
    // width.
    std::filesystem::copy_file(kExamples + "/egg_64x32.png", sculptPath,
                               std::filesystem::copy_options::overwrite_existing);
    // Only the mesh whose map changed is reported; the torus mesh keeps its vertices.
    EXPECT_EQ(followChangedFiles(scene, {sculptPath}), std::vector<int32_t>{mesh.id});

    EXPECT_EQ(mesh.vertices, builtFrom(kExamples + "/egg_64x32.png"));
    // The sculpt image is read again too, now 64 pixels wide.
    EXPECT_EQ(scene.findImage(mesh.sculptImageId)->width, 64);
    EXPECT_EQ(mesh.level, 17);
    EXPECT_TRUE(mesh.isSelected());
    EXPECT_EQ(mesh.move, (Vec3{0.25f, -0.5f, 0.75f}));
    EXPECT_EQ(mesh.rotate, (Vec3{10, 20, 30}));
    EXPECT_EQ(mesh.scale, (Vec3{1.5f, 2, 0.5f}));
    EXPECT_EQ(other.vertices, otherBefore);
}

TEST_F(FileFollowTest, AChangedTextureIsReadAgainForEveryMeshUsingIt) {
    ImageBuffer& paint = loadImage(texturePath);
    addSculpt(sculptPath, paint.id);
    addSculpt(kExamples + "/torus.tga", paint.id);
    std::filesystem::copy_file(kExamples + "/egg_64x32.png", texturePath,
                               std::filesystem::copy_options::overwrite_existing);
    // Both meshes using the texture count as changed, while the one ImageBuffer they share is
    // reloaded in place.
    EXPECT_EQ(followChangedFiles(scene, {texturePath}).size(), 2u);
    EXPECT_EQ(paint.width, 64);
    EXPECT_EQ(paint.height, 32);
}

TEST_F(FileFollowTest, AHalfWrittenFileKeepsTheMeshQuietlyUntilItIsComplete) {
    Mesh& mesh = addSculpt(sculptPath);
    const std::vector<Vec3> before = mesh.vertices;
    const std::vector<uint8_t> egg = fileBytes(kExamples + "/egg_64x32.png");
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } broken[] = {
        {"cut short", {egg.begin(), egg.begin() + static_cast<long>(egg.size() / 2)}},
        {"empty", {}},
    };
    for (const auto& file : broken) {
        SCOPED_TRACE(file.what);
        // Each broken write must leave the mesh's vertices and its image path untouched rather
        // than replacing them with a failed load.
        writeBytes(sculptPath, file.bytes);
        followChangedFiles(scene, {sculptPath});
        EXPECT_EQ(mesh.vertices, before);
        EXPECT_EQ(scene.findImage(mesh.sculptImageId)->path, sculptPath);
    }
    // Gone for a moment, as between a delete and the new file.
    std::filesystem::remove(sculptPath);
    followChangedFiles(scene, {sculptPath});
    EXPECT_EQ(mesh.vertices, before);
    // No message may appear for any of the three broken states. The streamed detail is evaluated
    // only when the check fails, so front() is never called on an empty list.
    EXPECT_TRUE(recorded.messages.empty()) << recorded.messages.front().detail;

    // After the failed attempts the complete file rebuilds normally, so they left nothing behind
    // that blocks a later change.
    writeBytes(sculptPath, egg);
    followChangedFiles(scene, {sculptPath});
    EXPECT_EQ(mesh.vertices, builtFrom(kExamples + "/egg_64x32.png"));
}

TEST(ChangeSettlingTest, AFileSettlesOnceQuietForTheWholeWait) {
    using std::chrono::milliseconds;
    const ChangeSettling::Clock::time_point t0{};
    // The wait is 200 ms, counted from each file's latest change.
    ChangeSettling settling(milliseconds(200));
    // With nothing noted there is no settle time.
    EXPECT_FALSE(settling.nextSettle().has_value());

    settling.noteChange("/a", t0);
    settling.noteChange("/b", t0 + milliseconds(50));
    // Another change restarts a's wait.
    settling.noteChange("/a", t0 + milliseconds(150));
    // b settles at 50 + 200 = 250 and a at 150 + 200 = 350, and nextSettle gives the earlier of
    // the two.
    EXPECT_EQ(settling.nextSettle(), t0 + milliseconds(250));

    const struct {
        int at;
        std::vector<std::string> settled;
    } steps[] = {
        {200, {}}, {250, {"/b"}}, {300, {}}, {350, {"/a"}}, {900, {}},
    };
    // At 200 nothing is due yet, b comes at 250 and a at 350. Each file is handed out once, so 300
    // and 900 return nothing.
    for (const auto& step : steps) {
        EXPECT_EQ(settling.takeSettled(t0 + milliseconds(step.at)), step.settled) << step.at;
    }
    // Once both are taken nothing is pending.
    EXPECT_FALSE(settling.nextSettle().has_value());
}

}  // namespace
}  // namespace kestrel
