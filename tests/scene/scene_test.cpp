/*
 * Exercises Scene's bookkeeping of meshes and images. It covers one id counter shared by both
 * kinds, lookup by id and by list position, and removal that closes gaps and releases a mesh's
 * images unless another mesh still uses the texture. It also checks the order in which contexts
 * are torn down. FourMeshes builds a fixed scene of four meshes, each with its own two images, so
 * the removal tests can check exactly which images go.
 */
#include "viewer/scene/scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shared/object_counter.h"
#include "tests/support/recording_gl_factory.h"

namespace kestrel {
namespace {

TEST(SceneTest, MeshesAndImagesShareOneIdCounter) {
    // Starting at 0 gives mesh 0, image 1 and mesh 2, which shows the counter is not kept per
    // kind.
    objectCounter() = 0;
    Scene scene;
    const int32_t marker = scene.createMesh();
    EXPECT_EQ(marker, 0);
    EXPECT_EQ(scene.findMesh(marker)->name, "Mesh 0");

    const int32_t image = scene.createImage();
    const int32_t mesh = scene.createMesh();
    EXPECT_EQ(image, 1);
    EXPECT_EQ(mesh, 2);
    EXPECT_EQ(scene.findImage(image)->name, "tex 1");

    // Lists are indexed by position, not id: mesh id 2 sits at index 1, and the only image sits at
    // index 0.
    EXPECT_EQ(scene.meshIndexOf(mesh), 1);
    EXPECT_EQ(scene.meshAt(1), scene.findMesh(mesh));
    EXPECT_EQ(scene.imageAt(0), scene.findImage(image));
    // An image id is not a mesh id and the other way round.
    EXPECT_EQ(scene.findMesh(image), nullptr);
    EXPECT_EQ(scene.findImage(mesh), nullptr);
}

TEST(SceneTest, LookupsOutsideTheListsFindNothing) {
    Scene scene;
    scene.createMesh();
    scene.createImage();
    // -1, the count itself and a far index all return null rather than failing.
    for (int32_t index : {-1, 1, 50}) {
        EXPECT_EQ(scene.meshAt(index), nullptr) << index;
        EXPECT_EQ(scene.imageAt(index), nullptr) << index;
    }
    EXPECT_EQ(scene.findMesh(-1), nullptr);
    // An unknown id yields -1 from meshIndexOf.
    EXPECT_EQ(scene.meshIndexOf(-1), -1);
    EXPECT_EQ(scene.findImage(-1), nullptr);
}

// Four meshes, each with its own sculpt image and texture.
struct FourMeshes {
    Scene scene;
    std::vector<int32_t> meshes;
    // Each pass creates the sculpt image, then the texture, then the mesh, so images sit in the
    // order sculpt0, texture0, sculpt1, texture1 and so on; meshes keeps the mesh ids in list
    // order.
    FourMeshes() {
        for (int i = 0; i < 4; ++i) {
            const int32_t sculpt = scene.createImage();
            const int32_t texture = scene.createImage();
            const int32_t id = scene.createMesh();
            scene.findMesh(id)->sculptImageId = sculpt;
            scene.findMesh(id)->textureId = texture;
            meshes.push_back(id);
        }
    }
};

TEST(SceneTest, RemoveMeshClosesTheGapAndReleasesBothImages) {
    FourMeshes f;
    Mesh* third = f.scene.meshAt(2);
    const int32_t sculpt = third->sculptImageId;
    const int32_t texture = third->textureId;

    // removeMesh returns the new mesh count, 3; the last mesh slides down to index 2, and both of
    // the removed mesh's images go, leaving 6 of 8.
    EXPECT_EQ(f.scene.removeMesh(f.meshes[2]), 3);
    EXPECT_EQ(f.scene.meshCount(), 3);
    EXPECT_EQ(f.scene.meshAt(2)->id, f.meshes[3]);
    EXPECT_EQ(f.scene.meshIndexOf(f.meshes[2]), -1);
    EXPECT_EQ(f.scene.findImage(sculpt), nullptr);
    EXPECT_EQ(f.scene.findImage(texture), nullptr);
    EXPECT_EQ(f.scene.imageCount(), 6);
}

TEST(SceneTest, RemoveMeshWithUnknownIdChangesNothing) {
    FourMeshes f;
    // An image id names no mesh, so removeMesh returns -1 and neither list changes.
    EXPECT_EQ(f.scene.removeMesh(f.scene.imageAt(0)->id), -1);
    EXPECT_EQ(f.scene.removeMesh(-1), -1);
    EXPECT_EQ(f.scene.meshCount(), 4);
    EXPECT_EQ(f.scene.imageCount(), 8);
}

TEST(SceneTest, TextureSharedWithAnotherMeshSurvivesTheRemoval) {
    FourMeshes f;
    Mesh* first = f.scene.meshAt(0);
    Mesh* second = f.scene.meshAt(1);
    // Pointing the second mesh at the first mesh's texture keeps that texture in use after the
    // first mesh is removed.
    second->textureId = first->textureId;
    const int32_t shared = first->textureId;
    const int32_t firstSculpt = first->sculptImageId;

    EXPECT_EQ(f.scene.removeMesh(first->id), 3);
    EXPECT_NE(f.scene.findImage(shared), nullptr);
    EXPECT_EQ(f.scene.findImage(firstSculpt), nullptr);
}

TEST(SceneTest, RemoveImageRefusesTexturesInUseOnly) {
    FourMeshes f;
    Mesh* mesh = f.scene.meshAt(1);
    // A texture in use is refused with -1 and stays in the scene, as do unknown and mesh ids.
    EXPECT_EQ(f.scene.removeImage(mesh->textureId), -1);
    EXPECT_NE(f.scene.findImage(mesh->textureId), nullptr);
    EXPECT_EQ(f.scene.removeImage(-5), -1);
    EXPECT_EQ(f.scene.removeImage(mesh->id), -1);  // a mesh id names no image
    EXPECT_EQ(f.scene.imageCount(), 8);

    // Use as a sculpt image does not protect an image.
    const int32_t sculpt = mesh->sculptImageId;
    // removeImage returns the new image count, 7, and a second removal of the same id fails;
    // removing sculpt1 at index 2 slides mesh 1's texture into that slot.
    EXPECT_EQ(f.scene.removeImage(sculpt), 7);
    EXPECT_EQ(f.scene.findImage(sculpt), nullptr);
    EXPECT_EQ(f.scene.removeImage(sculpt), -1);
    // The order of the others is kept.
    EXPECT_EQ(f.scene.imageAt(2)->id, mesh->textureId);
}

// The factory logs GL calls, and deleteNote appends the live mesh count to each delete entry, so
// the log shows the contexts go after one release and while both meshes still exist.
TEST(SceneTest, EndReleasesThenDeletesContextsBeforeAnyMeshGoes) {
    test::RecordingGlFactory factory;
    {
        Scene scene;
        int surface = 0;
        // Two activations on one surface with different sizes; the expected log has two delete
        // entries.
        scene.contextList().activateContext(factory, &surface, 0, 100, 80);
        scene.contextList().activateContext(factory, &surface, 0, 64, 64);
        scene.createMesh();
        scene.createMesh();
        scene.createImage();
        factory.deleteNote = [&scene] {
            return " with " + std::to_string(scene.meshCount()) + " meshes";
        };
        // Clearing the log drops the creation calls, so only the teardown is compared.
        factory.calls.clear();
    }
    // The closing brace above destroys the scene, so every entry here comes from its destructor.
    EXPECT_EQ(factory.calls, (std::vector<std::string>{"release", "delete 1 with 2 meshes",
                                                       "delete 2 with 2 meshes"}));
}

}  // namespace
}  // namespace kestrel
