// The 3D view window on a real X display (Xvfb in CI): its context in the
// scene's list, the paint modes, picking and the deferred repaint.

#include "viewer/view/gl_view.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "viewer/scene/scene.h"
#include "viewer/scene/sculpt_builder.h"

namespace kestrel {
namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 300;

bool haveDisplay() {
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && *display != '\0';
}

// Handles events until `done` or `ms` milliseconds have passed.
bool processUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return done();
}

void processFor(int ms) {
    processUntil([] { return false; }, ms);
}

// A place on the screen that no other process of these tests uses at the
// same time: tests run in parallel on one X server, which keeps no contents
// for the covered parts of a window. Slots lie right of x = 1000, away from
// where other programs' windows open; a lock file per slot claims it.
class ScreenSlot {
public:
    static constexpr int kSlots = 6;

    ScreenSlot() {
        // First a free slot; then wait for one; without lock files, any slot.
        for (int attempt = 0; attempt < 2 * kSlots; ++attempt) {
            const int slot = attempt % kSlots;
            const std::string path = "/tmp/kestrel-gl-view-test-slot-" + std::to_string(slot);
            const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            const int mode = attempt < kSlots ? LOCK_EX | LOCK_NB : LOCK_EX;
            if (fd >= 0 && flock(fd, mode) == 0) {
                fd_ = fd;
                position_ = positionOf(slot);
                return;
            }
            if (fd >= 0) {
                close(fd);
            }
        }
        position_ = positionOf(getpid() % kSlots);
    }
    ~ScreenSlot() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    ScreenSlot(const ScreenSlot&) = delete;
    ScreenSlot& operator=(const ScreenSlot&) = delete;

    QPoint position() const { return position_; }

private:
    static QPoint positionOf(int slot) { return {1000 + slot % 2 * 420, 40 + slot / 2 * 330}; }

    int fd_ = -1;
    QPoint position_;
};

class GLViewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (haveDisplay()) {
            static int argc = 1;
            static char name[] = "gl_view_tests";
            static char* argv[] = {name, nullptr};
            app = new QGuiApplication(argc, argv);
        }
    }
    static void TearDownTestSuite() {
        delete app;
        app = nullptr;
    }

    void SetUp() override {
        if (app == nullptr) {
            GTEST_SKIP() << "needs an X display (DISPLAY is not set)";
        }
        scene = std::make_unique<Scene>();
        buildAxisMarker(*scene->findMesh(scene->createMesh()));
        view = std::make_unique<GLView>(*scene, camera);
        QObject::connect(view.get(), &GLView::painted,
                         [this](RenderMode mode) { paints.push_back(mode); });
        slot = std::make_unique<ScreenSlot>();
        view->setGeometry(QRect(slot->position(), QSize(kWidth, kHeight)));
        view->show();
        ASSERT_TRUE(processUntil([this] { return !paints.empty(); }, 5000)) << "never painted";
        settle();
    }

    // Handles events until 200 ms pass without a paint (the first expose and
    // size change bring more than one; other tests' windows cause exposes).
    void settle() {
        for (int round = 0; round < 25; ++round) {
            const size_t before = paints.size();
            processFor(200);
            if (paints.size() == before) {
                return;
            }
        }
    }

    void TearDown() override {
        view.reset();
        scene.reset();
        slot.reset();
    }

    // What the window shows (its front buffer, as the X server holds it).
    QImage shown() const {
        view->raise();
        processFor(20);
        return view->screen()
            ->grabWindow(view->winId())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

    // The grid plane, seen edge-on, crosses the picture at mid-height.
    static bool showsGrid(const QImage& image) {
        const int x = kWidth / 2 + kWidth / 5;
        for (int y : {kHeight / 2 - 1, kHeight / 2}) {
            const QRgb c = image.pixel(x, y);
            if (qRed(c) > 0 && qRed(c) == qGreen(c) && qGreen(c) == qBlue(c)) {
                return true;
            }
        }
        return false;
    }

    static inline QGuiApplication* app = nullptr;
    std::unique_ptr<ScreenSlot> slot;
    Camera camera;
    std::unique_ptr<Scene> scene;
    std::unique_ptr<GLView> view;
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
    ASSERT_TRUE(processUntil([this] { return !paints.empty(); }, 2000));
    EXPECT_EQ(paints[0], RenderMode::Pick);
    EXPECT_EQ(view->renderMode, RenderMode::Display);
    EXPECT_TRUE(showsGrid(shown())) << "the pick picture must stay in the back buffer";

    paints.clear();
    view->requestUpdate();
    ASSERT_TRUE(processUntil([this] { return !paints.empty(); }, 2000));
    EXPECT_EQ(paints[0], RenderMode::Display);
}

TEST_F(GLViewTest, PickAtReadsTheIdentificationColourWithoutShowingIt) {
    // With no sculpt mesh the marker stands at the origin, in the centre.
    const uint32_t centre = view->pickAt(kWidth / 2, kHeight / 2);
    EXPECT_EQ(centre & 0xFFu, 1u) << std::hex << centre;
    EXPECT_EQ(view->pickAt(10, 10) & 0xFFFFFFu, 0u);
    EXPECT_EQ(view->pickAt(-1, 5), 0u);
    EXPECT_EQ(view->pickAt(kWidth, 5), 0u);
    processFor(50);
    EXPECT_TRUE(showsGrid(shown()));
}

// Paints also come from exposes caused by other windows, so the burst is
// counted at the timer: one firing, and a paint after it.
TEST_F(GLViewTest, UpdateHintsOneAndTwoRepaintOnceAfterABurst) {
    QTimer* timer = view->findChild<QTimer*>("repaintTimer101");
    ASSERT_NE(timer, nullptr);
    int firings = 0;
    QObject::connect(timer, &QTimer::timeout, [&firings] { ++firings; });
    for (int hint : {1, 2}) {
        SCOPED_TRACE(hint);
        firings = 0;
        paints.clear();
        view->documentUpdated(hint);
        view->documentUpdated(hint);
        EXPECT_TRUE(timer->isActive());
        processFor(300);
        EXPECT_EQ(firings, 1);
        EXPECT_FALSE(paints.empty());
        EXPECT_FALSE(timer->isActive());
    }
    // Any other hint repaints without the timer.
    firings = 0;
    paints.clear();
    view->documentUpdated(0);
    EXPECT_FALSE(timer->isActive());
    EXPECT_TRUE(processUntil([this] { return !paints.empty(); }, 2000));
    EXPECT_EQ(firings, 0);
}

TEST_F(GLViewTest, ResizeReplacesTheContextUnderTheSameId) {
    const GlContext before = scene->contextList().entries().at(0).context;
    paints.clear();
    view->resize(kWidth + 1, kHeight);
    ASSERT_TRUE(processUntil([this] { return !paints.empty(); }, 2000));
    settle();
    EXPECT_EQ(view->contextId, 1);
    ASSERT_EQ(scene->contextList().entries().size(), 1u);
    EXPECT_EQ(scene->contextList().entries()[0].width, kWidth + 1);
    EXPECT_NE(scene->contextList().entries()[0].context, before);
}

}  // namespace
}  // namespace kestrel
