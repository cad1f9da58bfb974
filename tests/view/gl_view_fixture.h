#pragma once
// The fixture of the 3D view's window tests: one Qt application for the
// program (on its private X server), a scene with the axis marker, and a
// shown view of 400 x 300 at (20, 20) that records its paints and the
// update hints it is told. Each check waits for what it needs with a
// deadline: a paint (the painted signal), a timer, an event delivered.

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

#include "tests/support/process_until.h"
#include "viewer/scene/scene.h"
#include "viewer/scene/sculpt_builder.h"
#include "viewer/scene/update_broadcast.h"
#include "viewer/view/gl_view.h"

namespace kestrel::test {

constexpr int kWidth = 400;
constexpr int kHeight = 300;

// The view, with the update hints the document told it.
class RecordingGLView : public GLView {
public:
    using GLView::GLView;
    void documentUpdated(int hint) override {
        hints.push_back(hint);
        GLView::documentUpdated(hint);
    }
    std::vector<int> hints;
};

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
        view = std::make_unique<RecordingGLView>(*scene, camera, &views);
        views.addView(*view);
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
        views.removeView(*view);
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
    UpdateBroadcast views;
    std::unique_ptr<Scene> scene;
    std::unique_ptr<RecordingGLView> view;
    QTimer* repaintTimer = nullptr;
    std::vector<RenderMode> paints;
};

}  // namespace kestrel::test
