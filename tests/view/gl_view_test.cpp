// The 3D view window on the test program's private X server: its context in
// the scene's list, the paint modes, picking and the deferred repaint. Each
// check waits for the paint it needs (the painted signal) with a deadline,
// then reads what the window shows from the X server, or what a paint left
// unshown from the context's back buffer.

#include "viewer/view/gl_view.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "viewer/scene/scene.h"
#include "viewer/scene/sculpt_builder.h"

namespace kestrel {
namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 300;
constexpr int kDeadlineMs = 20000;

// Runs the event loop until `done` holds (checked every few milliseconds)
// or the deadline has passed; whether it held.
bool processUntil(const std::function<bool()>& done, int ms = kDeadlineMs) {
    if (done()) {
        return true;
    }
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done()) {
            loop.quit();
        }
    });
    check.start(5);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

class GLViewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "gl_view_tests";
        static char* argv[] = {name, nullptr};
        app = new QGuiApplication(argc, argv);
    }
    static void TearDownTestSuite() {
        delete app;
        app = nullptr;
    }

    void SetUp() override {
        scene = std::make_unique<Scene>();
        buildAxisMarker(*scene->findMesh(scene->createMesh()));
        view = std::make_unique<GLView>(*scene, camera);
        QObject::connect(view.get(), &GLView::painted,
                         [this](RenderMode mode) { paints.push_back(mode); });
        repaintTimer = view->findChild<QTimer*>("repaintTimer101");
        ASSERT_NE(repaintTimer, nullptr);
        // Nothing else is on the private screen, so the window is all visible.
        view->setGeometry(QRect(QPoint(20, 20), QSize(kWidth, kHeight)));
        view->show();
        // Shown, painted, and no repaint pending from the first size change.
        ASSERT_TRUE(processUntil([this] {
            return view->isExposed() && !paints.empty() && !repaintTimer->isActive();
        })) << "never painted";
    }

    void TearDown() override {
        view.reset();
        scene.reset();
    }

    // What the last paint drew into the back buffer (a double-buffered
    // context reads from there), rows from the top.
    QImage backBuffer() const {
        auto* context = static_cast<QOpenGLContext*>(scene->contextList().entries().at(0).context);
        if (!context->makeCurrent(view.get())) {
            ADD_FAILURE() << "the view's context cannot be made current";
            return {};
        }
        QImage image(kWidth, kHeight, QImage::Format_RGBA8888);
        context->functions()->glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE,
                                           image.bits());
        return image.mirrored().convertToFormat(QImage::Format_RGB32);
    }
    // What the window shows, as the X server holds it. Qt's connection to
    // the server also carries the swaps, so the grab comes after the last
    // one; nothing else is on the private screen to cover the window.
    QImage shown() const {
        return view->screen()
            ->grabWindow(view->winId())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

    // The grid plane, seen edge-on, crosses the picture at mid-height.
    static bool showsGrid(const QImage& image) {
        if (image.isNull()) {
            return false;
        }
        const int x = kWidth / 2 + kWidth / 5;
        for (int y : {kHeight / 2 - 1, kHeight / 2}) {
            const QRgb c = image.pixel(x, y);
            if (qRed(c) > 0 && qRed(c) == qGreen(c) && qGreen(c) == qBlue(c)) {
                return true;
            }
        }
        return false;
    }

    // The identification colour of the marker (mesh 1) at the centre.
    static bool showsPickedMarker(const QImage& image) {
        return !image.isNull() && qRed(image.pixel(kWidth / 2, kHeight / 2)) == 1;
    }

    static inline QGuiApplication* app = nullptr;
    Camera camera;
    std::unique_ptr<Scene> scene;
    std::unique_ptr<GLView> view;
    QTimer* repaintTimer = nullptr;
    std::vector<RenderMode> paints;
};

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
}  // namespace kestrel
