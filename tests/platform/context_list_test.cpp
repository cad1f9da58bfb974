// The context list with a factory that records its calls: ids, reuse per
// size, replacement on a new size, the current entry and its textures.

#include "platform/gl/context_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/recording_gl_factory.h"

namespace kestrel {
namespace {

using test::RecordingGlFactory;
using Calls = std::vector<std::string>;

// The address of this variable serves as one non-null GlSurface value for every test. Its contents
// are never read here.
int surfaceTag;
GlSurface const kWindow = &surfaceTag;

TEST(ContextListTest, FirstPaintCreatesIdOneAndSameSizeReusesIt) {
    RecordingGlFactory factory;
    ContextList list;

    // An id of -1 asks for a new entry, and the first entry gets id 1. The factory records three
    // calls in order: choose the format, create context 1, make context 1 current.
    const int32_t id = list.activateContext(factory, kWindow, -1, 400, 300);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(factory.calls, (Calls{"format", "create 1", "current 1"}));

    factory.calls.clear();
    // Passing the same id at the same size reuses the entry. The only call is a make-current,
    // nothing is created, and the list still holds one entry.
    EXPECT_EQ(list.activateContext(factory, kWindow, id, 400, 300), 1);
    EXPECT_EQ(factory.calls, (Calls{"current 1"}));
    ASSERT_EQ(list.entries().size(), 1u);
}

TEST(ContextListTest, NewSizeReplacesTheContextUnderTheSameId) {
    RecordingGlFactory factory;
    ContextList list;
    const int32_t id = list.activateContext(factory, kWindow, -1, 400, 300);
    factory.calls.clear();

    // A width of 401 against the stored 400 forces a new context. The factory numbers it 2, but
    // the list keeps id 1 for the entry.
    EXPECT_EQ(list.activateContext(factory, kWindow, id, 401, 300), 1);

    // The new context is created before the old one is released and deleted, and only then made
    // current.
    EXPECT_EQ(factory.calls, (Calls{"format", "create 2", "release", "delete 1", "current 2"}));
    ASSERT_EQ(list.entries().size(), 1u);
    EXPECT_EQ(list.entries()[0].id, 1);
    EXPECT_EQ(list.entries()[0].width, 401);
}

TEST(ContextListTest, EachNewViewTakesTheNextId) {
    RecordingGlFactory factory;
    ContextList list;
    // New entries are numbered 1, 2, 3 in order of creation, whatever id was passed in.
    EXPECT_EQ(list.activateContext(factory, kWindow, -1, 10, 10), 1);
    EXPECT_EQ(list.activateContext(factory, kWindow, -1, 10, 10), 2);
    // An id no entry has gets a fresh one too.
    EXPECT_EQ(list.activateContext(factory, kWindow, 7, 10, 10), 3);
    EXPECT_EQ(list.entries().size(), 3u);
}

TEST(ContextListTest, CurrentFollowsTheLastActivatedContext) {
    RecordingGlFactory factory;
    ContextList list;
    // An empty list has no current entry.
    EXPECT_EQ(list.current(), nullptr);

    const int32_t view = list.activateContext(factory, kWindow, -1, 10, 10);
    const int32_t offscreen = list.activateContext(factory, kWindow, -1, 20, 20);
    ASSERT_NE(list.current(), nullptr);
    EXPECT_EQ(list.current()->id, offscreen);
    list.activateContext(factory, kWindow, view, 10, 10);
    EXPECT_EQ(list.current()->id, view);
    // A size change replaces the context but keeps the id, and current() shows the new width.
    list.activateContext(factory, kWindow, view, 30, 10);  // replaced
    EXPECT_EQ(list.current()->id, view);
    EXPECT_EQ(list.current()->width, 30);

    // When the factory refuses to create, the replacement fails and current() becomes null rather
    // than keeping a stale entry.
    factory.refuseCreate = true;
    list.activateContext(factory, kWindow, offscreen, 21, 20);
    EXPECT_EQ(list.current(), nullptr) << "no context could be made";
    factory.refuseCreate = false;
    list.activateContext(factory, kWindow, view, 30, 10);
    EXPECT_EQ(list.current()->id, view);

    // After releaseAll no entry is current.
    list.releaseAll();
    EXPECT_EQ(list.current(), nullptr);
}

TEST(ContextListTest, TexturesGoWithTheirContext) {
    RecordingGlFactory factory;
    ContextList list;
    const int32_t kept = list.activateContext(factory, kWindow, -1, 10, 10);
    // Each entry has its own texture map, keyed here by 5. Only the current entry's map is
    // written.
    list.current()->textures[5] = {1, 7, 2, 2};
    const int32_t replaced = list.activateContext(factory, kWindow, -1, 10, 10);
    list.current()->textures[5] = {1, 7, 2, 2};

    list.activateContext(factory, kWindow, kept, 10, 10);
    // Same id and same size give back the same context, so the texture written earlier is still
    // there.
    EXPECT_EQ(list.current()->textures.size(), 1u) << "same size: the same context";
    // Width 11 replaces the context of `replaced`, and the new context starts with an empty
    // texture map.
    list.activateContext(factory, kWindow, replaced, 11, 10);
    EXPECT_TRUE(list.current()->textures.empty()) << "a new context has no texture objects";
}

}  // namespace
}  // namespace kestrel
