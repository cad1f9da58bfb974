// The 3D view window on the test program's private X server: its context in
// the scene's list, the paint modes, picking and the deferred repaint. Each
// check waits for the paint it needs, then reads what the window shows from
// the X server, or what a paint left unshown from the context's back buffer.

#include "tests/view/gl_view_fixture.h"

namespace kestrel::test {
namespace {

TEST_F(GLViewTest, FirstPaintCreatesContextOneAndShowsThePicture) {
    EXPECT_EQ(view->contextId, 1);
    EXPECT_EQ(scene->contextList().entries().size(), 1u);
    EXPECT_EQ(paints.front(), RenderMode::Display);
    EXPECT_TRUE(showsGrid(shown()));
}

TEST_F(GLViewTest, PickPaintIsNotShownAndTheNextPaintIsDisplay) {
    paints.clear();
    view->renderMode = RenderMode::Pick;
    view->requestUpdate();
    ASSERT_TRUE(processUntil([this] { return !paints.empty(); }));
    EXPECT_EQ(paints[0], RenderMode::Pick);
    EXPECT_EQ(view->renderMode, RenderMode::Display);
    EXPECT_TRUE(showsPickedMarker(backBuffer())) << "the pick paint drew no pick picture";
    EXPECT_TRUE(showsGrid(shown())) << "the pick picture must stay in the back buffer";

    paints.clear();
    view->requestUpdate();
    ASSERT_TRUE(processUntil([this] { return !paints.empty(); }));
    EXPECT_EQ(paints[0], RenderMode::Display);
    EXPECT_TRUE(showsGrid(shown()));
}

TEST_F(GLViewTest, PickAtReadsTheIdentificationColourWithoutShowingIt) {
    // With no sculpt mesh the marker stands at the origin, in the centre.
    const uint32_t centre = view->pickAt(kWidth / 2, kHeight / 2);
    EXPECT_EQ(centre & 0xFFu, 1u) << std::hex << centre;
    EXPECT_EQ(view->pickAt(10, 10) & 0xFFFFFFu, 0u);
    EXPECT_EQ(view->pickAt(-1, 5), 0u);
    EXPECT_EQ(view->pickAt(kWidth, 5), 0u);
    EXPECT_TRUE(showsGrid(shown()));
}

// Hints 1 and 2 coalesce a burst into one firing of the single-shot timer
// and one paint after it; other hints paint without the timer.
TEST_F(GLViewTest, UpdateHintsOneAndTwoRepaintOnceAfterABurst) {
    int firings = 0;
    size_t paintsAtFiring = 0;
    QObject::connect(repaintTimer, &QTimer::timeout, [&] {
        ++firings;
        paintsAtFiring = paints.size();
    });
    for (int hint : {1, 2}) {
        SCOPED_TRACE(hint);
        firings = 0;
        paints.clear();
        view->documentUpdated(hint);
        view->documentUpdated(hint);
        EXPECT_TRUE(repaintTimer->isActive());
        EXPECT_TRUE(paints.empty()) << "painted before the timer";
        ASSERT_TRUE(processUntil([&] { return firings > 0 && paints.size() > paintsAtFiring; }))
            << "no paint after the timer";
        EXPECT_EQ(firings, 1);
        EXPECT_FALSE(repaintTimer->isActive()) << "a second firing is due";
    }
    firings = 0;
    paints.clear();
    view->documentUpdated(0);
    EXPECT_FALSE(repaintTimer->isActive());
    EXPECT_TRUE(processUntil([this] { return !paints.empty(); }));
    EXPECT_EQ(firings, 0);
}

TEST_F(GLViewTest, ResizeReplacesTheContextUnderTheSameId) {
    const GlContext before = scene->contextList().entries().at(0).context;
    view->resize(kWidth + 1, kHeight);
    ASSERT_TRUE(processUntil([this] {
        const auto& entries = scene->contextList().entries();
        return entries.size() != 1 || entries[0].width == kWidth + 1;
    })) << "no paint at the new size";
    EXPECT_EQ(view->contextId, 1);
    ASSERT_EQ(scene->contextList().entries().size(), 1u);
    EXPECT_EQ(scene->contextList().entries()[0].width, kWidth + 1);
    EXPECT_NE(scene->contextList().entries()[0].context, before);
}

}  // namespace
}  // namespace kestrel::test
