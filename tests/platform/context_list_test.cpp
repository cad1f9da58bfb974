// The context list with a factory that records its calls: ids, reuse per
// size and replacement on a new size.

#include "platform/gl/context_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/recording_gl_factory.h"

namespace kestrel {
namespace {

using test::RecordingGlFactory;
using Calls = std::vector<std::string>;

int surfaceTag;
GlSurface const kWindow = &surfaceTag;

TEST(ContextListTest, FirstPaintCreatesIdOneAndSameSizeReusesIt) {
    RecordingGlFactory factory;
    ContextList list;

    const int32_t id = list.activateContext(factory, kWindow, -1, 400, 300);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(factory.calls, (Calls{"format", "create 1", "current 1"}));

    factory.calls.clear();
    EXPECT_EQ(list.activateContext(factory, kWindow, id, 400, 300), 1);
    EXPECT_EQ(factory.calls, (Calls{"current 1"}));
    ASSERT_EQ(list.entries().size(), 1u);
}

TEST(ContextListTest, NewSizeReplacesTheContextUnderTheSameId) {
    RecordingGlFactory factory;
    ContextList list;
    const int32_t id = list.activateContext(factory, kWindow, -1, 400, 300);
    factory.calls.clear();

    EXPECT_EQ(list.activateContext(factory, kWindow, id, 401, 300), 1);

    EXPECT_EQ(factory.calls, (Calls{"format", "create 2", "release", "delete 1", "current 2"}));
    ASSERT_EQ(list.entries().size(), 1u);
    EXPECT_EQ(list.entries()[0].id, 1);
    EXPECT_EQ(list.entries()[0].width, 401);
}

TEST(ContextListTest, EachNewViewTakesTheNextId) {
    RecordingGlFactory factory;
    ContextList list;
    EXPECT_EQ(list.activateContext(factory, kWindow, -1, 10, 10), 1);
    EXPECT_EQ(list.activateContext(factory, kWindow, -1, 10, 10), 2);
    // An id no entry has gets a fresh one too.
    EXPECT_EQ(list.activateContext(factory, kWindow, 7, 10, 10), 3);
    EXPECT_EQ(list.entries().size(), 3u);
}

}  // namespace
}  // namespace kestrel
