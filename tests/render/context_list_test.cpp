// The scene's context list with a factory that records its calls: ids, reuse
// per size, replacement on a new size and the release order at scene end.

#include "platform/gl/context_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "viewer/scene/scene.h"

namespace kestrel {
namespace {

// Records each call as a string so tests compare the exact order; a context handle is just the
// creation count cast to a pointer.
class RecordingFactory : public GlContextFactory {
public:
    void setPixelFormat(GlSurface) override { calls.push_back("format"); }
    GlContext createContext(GlSurface) override {
        ++created;
        calls.push_back("create " + std::to_string(created));
        // The n-th created context has pointer value n, so logs read "create 2" or "delete 1".
        return reinterpret_cast<GlContext>(static_cast<uintptr_t>(created));
    }
    void makeCurrent(GlSurface surface, GlContext context) override {
        // A makeCurrent with both surface and context null is logged as "release"; any other call
        // names the context number.
        calls.push_back(surface == nullptr && context == nullptr
                            ? "release"
                            : "current " + std::to_string(reinterpret_cast<uintptr_t>(context)));
    }
    void deleteContext(GlContext context) override {
        std::string call = "delete " + std::to_string(reinterpret_cast<uintptr_t>(context));
        // When a scene is watched, each delete also logs how many meshes the scene still holds at
        // that moment.
        if (watchedScene != nullptr) {
            call += " with " + std::to_string(watchedScene->meshCount()) + " meshes";
        }
        calls.push_back(call);
    }

    std::vector<std::string> calls;
    int created = 0;
    const Scene* watchedScene = nullptr;
};

using Calls = std::vector<std::string>;

int surfaceTag;
// surfaceTag exists only to give the fake window handle a non-null address.
GlSurface const kWindow = &surfaceTag;

TEST(ContextListTest, FirstPaintCreatesIdOneAndSameSizeReusesIt) {
    RecordingFactory factory;
    ContextList list;

    // -1 means the view has no id yet; the first view gets id 1, after pixel format, creation and
    // making current, in that order.
    const int32_t id = list.activateContext(factory, kWindow, -1, 400, 300);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(factory.calls, (Calls{"format", "create 1", "current 1"}));

    factory.calls.clear();
    // The same id at the same size only makes the existing context current again.
    EXPECT_EQ(list.activateContext(factory, kWindow, id, 400, 300), 1);
    EXPECT_EQ(factory.calls, (Calls{"current 1"}));
    ASSERT_EQ(list.entries().size(), 1u);
}

TEST(ContextListTest, NewSizeReplacesTheContextUnderTheSameId) {
    RecordingFactory factory;
    ContextList list;
    const int32_t id = list.activateContext(factory, kWindow, -1, 400, 300);
    factory.calls.clear();

    EXPECT_EQ(list.activateContext(factory, kWindow, id, 401, 300), 1);

    // The new context is created before the old one is released and deleted; the entry keeps id 1
    // and takes the new width.
    EXPECT_EQ(factory.calls, (Calls{"format", "create 2", "release", "delete 1", "current 2"}));
    ASSERT_EQ(list.entries().size(), 1u);
    EXPECT_EQ(list.entries()[0].id, 1);
    EXPECT_EQ(list.entries()[0].width, 401);
}

TEST(ContextListTest, EachNewViewTakesTheNextId) {
    RecordingFactory factory;
    ContextList list;
    EXPECT_EQ(list.activateContext(factory, kWindow, -1, 10, 10), 1);
    EXPECT_EQ(list.activateContext(factory, kWindow, -1, 10, 10), 2);
    // An id no entry has gets a fresh one too.
    EXPECT_EQ(list.activateContext(factory, kWindow, 7, 10, 10), 3);
    // Ids 1, 2 and 3 each got an entry of their own, and 7 was not used as an id.
    EXPECT_EQ(list.entries().size(), 3u);
}

TEST(ContextListTest, SceneEndReleasesThenDeletesContextsBeforeAnyMeshGoes) {
    RecordingFactory factory;
    {
        Scene scene;
        scene.createMesh();
        scene.createMesh();
        scene.contextList().activateContext(factory, kWindow, -1, 400, 300);
        // The watch is set, and the log cleared, after activation, so only the calls made when the
        // scene ends are checked.
        factory.watchedScene = &scene;
        factory.calls.clear();
    }
    // Both meshes still exist when context 1 is deleted, so the scene releases and deletes its
    // contexts before removing meshes.
    EXPECT_EQ(factory.calls, (Calls{"release", "delete 1 with 2 meshes"}));
}

}  // namespace
}  // namespace kestrel
