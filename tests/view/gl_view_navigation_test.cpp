// The mouse and the Display buttons in the 3D view window, on the test
// program's private X server: pointer moves and button presses come through
// XTest as from a real mouse, and what the window shows is read back from
// the X server.

#include <QPointF>
#include <QWheelEvent>
#include <QWindow>

#include <cstdlib>

#include "platform/x11/x11_display.h"
#include "tests/capture/x_session.h"
#include "tests/support/expect_quaternion.h"
#include "tests/support/render_support.h"
#include "tests/view/gl_view_fixture.h"
#include "viewer/view/view_operations.h"

namespace kestrel::test {
namespace {

// The panel's stand-in: a view of the document that only notes its hints.
struct RecordingDocumentView : DocumentView {
    void documentUpdated(int hint) override { hints.push_back(hint); }
    std::vector<int> hints;
};

int greyPixelsInRow(const QImage& image, int y) {
    int count = 0;
    for (int x = 0; x < image.width(); ++x) {
        const QRgb c = image.pixel(x, y);
        count += qRed(c) > 0 && qRed(c) == qGreen(c) && qGreen(c) == qBlue(c) ? 1 : 0;
    }
    return count;
}

int greyPixelsInColumn(const QImage& image, int x) {
    return greyPixelsInRow(image.transformed(QTransform().rotate(90)), x);
}

// Pixels whose colour differs by more than a little in any channel.
int differingPixels(const QImage& a, const QImage& b) {
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            count += std::abs(qRed(p) - qRed(q)) > 8 || std::abs(qGreen(p) - qGreen(q)) > 8 ||
                             std::abs(qBlue(p) - qBlue(q)) > 8
                         ? 1
                         : 0;
        }
    }
    return count;
}

class GLViewNavigationTest : public GLViewTest {
protected:
    void SetUp() override {
        GLViewTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        display = X11Display::open();
        ASSERT_NE(display, nullptr);
        views.addView(panel);
    }

    void TearDown() override {
        // A test stopped halfway must not leave the next one a pressed button.
        if (buttonDown) {
            releaseButton(*display);
        }
        views.removeView(panel);
        GLViewTest::TearDown();
    }

    // A flat sculpt square of side 0.6 facing the eye, at `move`.
    Mesh& addFacingMesh(Vec3 move, bool selected) {
        Mesh& mesh = *scene->findMesh(scene->createMesh());
        makeFacingGrid(mesh, 4, 0.6f);
        mesh.move = move;
        mesh.selectFlags = selected ? kSelectedBit : 0;
        return mesh;
    }

    // Asks for a paint and waits for it.
    bool repainted() {
        paints.clear();
        view->requestUpdate();
        return processUntil([this] { return !paints.empty(); });
    }

    // The pointer to a client point; waits until the view has had the move.
    bool moveTo(int x, int y) {
        const QPoint global = view->mapToGlobal(QPoint(x, y));
        movePointer(*display, global.x(), global.y());
        return processUntil([this, x, y] {
            const ClientPoint at = view->navigation().cursorPoint();
            return at.x == x && at.y == y;
        });
    }
    bool press() {
        pressButton(*display);
        buttonDown = true;
        return processUntil([this] { return view->navigation().dragging(); });
    }
    bool release() {
        releaseButton(*display);
        buttonDown = false;
        return processUntil([this] { return !view->navigation().dragging(); });
    }

    // Applies Display buttons and waits for the picture after them.
    QImage afterButtons(std::initializer_list<int32_t> ids) {
        paints.clear();
        for (int32_t id : ids) {
            EXPECT_TRUE(view->applyDisplayCommand(id)) << id;
        }
        EXPECT_TRUE(processUntil([this] { return !paints.empty(); })) << "no paint";
        return shown();
    }

    std::unique_ptr<X11Display> display;
    bool buttonDown = false;
    RecordingDocumentView panel;
};

TEST_F(GLViewNavigationTest, ClickingAMeshSelectsItAndTellsTheOtherViews) {
    Mesh& marker = *scene->meshAt(0);
    Mesh& clicked = addFacingMesh({0.5f, 0, 0}, false);
    Mesh& before = addFacingMesh({-0.5f, 0, 0}, true);
    ASSERT_TRUE(repainted());
    const ScreenPoint target = projectDefault(0.5f, 0, 0, camera.distance, kWidth, kHeight);

    // Hovering picks the mesh (list index 1) without painting.
    ASSERT_TRUE(moveTo(target.x, target.y));
    EXPECT_EQ(view->navigation().hoverMeshIndex(), 2);
    EXPECT_GE(view->navigation().hoverTriangle(), 0);

    int firings = 0;
    size_t paintsAtFiring = 0;
    QObject::connect(repaintTimer, &QTimer::timeout, [&] {
        ++firings;
        paintsAtFiring = paints.size();
    });
    ASSERT_TRUE(press());
    EXPECT_TRUE(clicked.isSelected()) << "selected at the press";
    paints.clear();
    ASSERT_TRUE(release());
    EXPECT_TRUE(clicked.isSelected());
    EXPECT_FALSE(before.isSelected());
    EXPECT_FALSE(marker.isSelected());
    EXPECT_EQ(panel.hints, std::vector<int>{kHintSelectionChanged});
    EXPECT_TRUE(view->hints.empty()) << "the sender was told of its own broadcast";
    EXPECT_TRUE(repaintTimer->isActive());
    EXPECT_EQ(repaintTimer->interval(), GLView::kClickRepaintDelayMs);

    // A paint at once (its request may merge with the timer's on a busy
    // machine), and one after the timer has fired.
    ASSERT_TRUE(processUntil([&] { return firings == 1 && paints.size() > paintsAtFiring; }));
    // The marker now stands at the clicked mesh, on top of it.
    EXPECT_EQ(view->pickAt(target.x, target.y) & 0xFFu, 1u);
}

TEST_F(GLViewNavigationTest, DraggingTheBackgroundTurnsThePicture) {
    ASSERT_EQ(greyPixelsInRow(shown(), kHeight / 2 + 40), 0) << "the grid is not edge-on";
    ASSERT_TRUE(moveTo(60, 60));
    EXPECT_LT(view->navigation().hoverMeshIndex(), 1) << "not the background";
    ASSERT_TRUE(press());
    paints.clear();
    ASSERT_TRUE(moveTo(60, 60 + kHeight / 4));
    // Pitch by a quarter radian while the committed orientation waits.
    const Quaternion expected = quaternionFromYawPitchRoll(0, -0.25f, 0);
    expectNear(camera.orientation, expected);
    expectNear(camera.baseOrientation, Quaternion{}, 0);
    ASSERT_TRUE(processUntil([this] { return !paints.empty(); })) << "the drag did not repaint";

    paints.clear();
    ASSERT_TRUE(release());
    expectNear(camera.baseOrientation, expected);
    ASSERT_TRUE(processUntil([this] { return !paints.empty(); }));
    // The grid plane, tilted towards the eye, now covers rows off the centre.
    EXPECT_GT(greyPixelsInRow(shown(), kHeight / 2 + 40), 0);
}

TEST_F(GLViewNavigationTest, X90ShowsTheGridFaceOn) {
    const QImage edgeOn = shown();
    EXPECT_EQ(greyPixelsInRow(edgeOn, kHeight / 2 + 45), 0);
    // Edge-on, the grid is one line across every column.
    EXPECT_LE(greyPixelsInColumn(edgeOn, kWidth / 2 + 45), 2);
    const QImage faceOn = afterButtons({kDisplayX90});
    // 21 lines each way cross any row and column within the grid.
    EXPECT_GE(greyPixelsInRow(faceOn, kHeight / 2 + 45), 15);
    EXPECT_GE(greyPixelsInColumn(faceOn, kWidth / 2 + 45), 15);
}

TEST_F(GLViewNavigationTest, FourZ90GiveTheStartingPictureBack) {
    addFacingMesh({0.5f, 0, 0.2f}, true);
    ASSERT_TRUE(repainted());
    const QImage start = shown();
    EXPECT_GT(differingPixels(afterButtons({kDisplayZ90}), start), 1000);
    EXPECT_LE(differingPixels(afterButtons({kDisplayZ90, kDisplayZ90, kDisplayZ90}), start), 10);
    // Front after turning, pan and zoom keeps the pan.
    camera.distance = 4;
    const QImage panned = afterButtons({kDisplayX90, kDisplayLeft, kDisplayFront});
    EXPECT_GT(differingPixels(panned, start), 1000);
    camera.distance = 3;
    EXPECT_LE(differingPixels(afterButtons({kDisplayRight}), start), 10);
    EXPECT_FALSE(view->applyDisplayCommand(1033));
}

TEST_F(GLViewNavigationTest, DoubleClickIsSignalled) {
    int doubleClicks = 0;
    QObject::connect(view.get(), &GLView::doubleClicked, [&] { ++doubleClicks; });
    ASSERT_TRUE(moveTo(60, 60));
    clickAt(*display, view->mapToGlobal(QPoint(60, 60)).x(), view->mapToGlobal(QPoint(60, 60)).y());
    clickAt(*display, view->mapToGlobal(QPoint(60, 60)).x(), view->mapToGlobal(QPoint(60, 60)).y());
    EXPECT_TRUE(processUntil([&] { return doubleClicks == 1; }));
    EXPECT_FALSE(view->navigation().dragging());
    expectNear(camera.baseOrientation, Quaternion{}, 0);
}

TEST_F(GLViewNavigationTest, WheelZoomsAndRepaints) {
    paints.clear();
    QWheelEvent away(QPointF(60, 60), view->mapToGlobal(QPointF(60, 60)), QPoint(), QPoint(0, 120),
                     Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view.get(), &away);
    EXPECT_FLOAT_EQ(camera.distance, 2.76f);
    EXPECT_TRUE(processUntil([this] { return !paints.empty(); }));
}

// Coming from a panel field, the first move into the view takes the
// keyboard focus and picks nothing; the next one picks.
TEST_F(GLViewNavigationTest, MovingInFromAnotherWindowTakesTheFocusFirst) {
    addFacingMesh({0.5f, 0, 0}, false);
    ASSERT_TRUE(repainted());
    QWindow field;
    field.setGeometry(QRect(500, 20, 100, 100));
    field.show();
    field.requestActivate();
    ASSERT_TRUE(processUntil([&] { return QGuiApplication::focusWindow() == &field; }))
        << "the other window never got the focus";

    const ScreenPoint target = projectDefault(0.5f, 0, 0, camera.distance, kWidth, kHeight);
    ASSERT_TRUE(moveTo(target.x, target.y));
    EXPECT_EQ(view->navigation().hoverMeshIndex(), -1) << "picked on the move that took the focus";
    ASSERT_TRUE(processUntil([this] { return QGuiApplication::focusWindow() == view.get(); }))
        << "the view did not take the focus";
    ASSERT_TRUE(moveTo(target.x + 1, target.y));
    EXPECT_EQ(view->navigation().hoverMeshIndex(), 2);
}

}  // namespace
}  // namespace kestrel::test
