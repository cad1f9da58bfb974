/*
 * The 3D view's window: painting, picking and mouse handling. Paints come from UpdateRequest
 * events, raised by requestUpdate or by the one-shot repaint timer, and from expose events. Each
 * paint goes through activate, which makes the scene's context current and fills the GL table
 * again only when the context has changed, and then renders. Mouse moves and the left button go to
 * Navigation, which can call pickAt for the colour under a point. A click on a mesh is passed to
 * the other views through the broadcast, while the right button only emits a signal.
 */
#include "viewer/view/gl_view.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QResizeEvent>
#include <QWheelEvent>
#include <cmath>

#include "platform/gl/qt_context_factory.h"
#include "viewer/scene/scene.h"
#include "viewer/view/view_operations.h"

namespace kestrel {

GLView::GLView(Scene& scene, Camera& camera, UpdateBroadcast* views, QWindow* parent)
    : QWindow(parent),
      scene_(scene),
      camera_(camera),
      views_(views),
      navigation_(scene, camera),
      repaintTimer_(this) {
    // The surface type and format must be set before the window is created.
    setSurfaceType(QSurface::OpenGLSurface);
    setFormat(viewSurfaceFormat());
    repaintTimer_.setObjectName(QStringLiteral("repaintTimer%1").arg(kRepaintTimerId));
    // Single-shot and restarted by every start, so a burst of requests gives one repaint after the
    // last of them.
    repaintTimer_.setSingleShot(true);
    connect(&repaintTimer_, &QTimer::timeout, this, &QWindow::requestUpdate);
}

GLView::~GLView() {
    // The context stays in the scene's list; it is only released from this
    // window, which is going.
    if (QOpenGLContext* current = QOpenGLContext::currentContext()) {
        // Releases the context only when this window is its surface; a context that is current for
        // another view is left alone.
        if (current->surface() == this) {
            current->doneCurrent();
        }
    }
}

void GLView::documentUpdated(int hint) {
    // Panel changes and selection changes wait 10 ms, so several arriving together paint once.
    if (hint == kHintSceneChanged || hint == kHintSelectionChanged) {
        startRepaintTimer(kUpdateRepaintDelayMs);
    } else {
        requestUpdate();
    }
}

void GLView::startRepaintTimer(int ms) {
    repaintTimer_.start(ms);
}

int32_t GLView::clientWidth() const {
    // The logical size times the device pixel ratio, rounded; 800 at a ratio of 1.25 gives 1000.
    return static_cast<int32_t>(std::lround(width() * devicePixelRatio()));
}

int32_t GLView::clientHeight() const {
    return static_cast<int32_t>(std::lround(height() * devicePixelRatio()));
}

QOpenGLContext* GLView::activate(int32_t width, int32_t height) {
    // contextId starts at -1 and takes whatever id activateContext returns, for reuse on later
    // paints.
    contextId = scene_.contextList().activateContext(
        QtContextFactory::instance(), static_cast<QWindow*>(this), contextId, width, height);
    QOpenGLContext* context = QOpenGLContext::currentContext();
    // With no current context, or one bound to another surface, nothing can be drawn here.
    if (context == nullptr || context->surface() != this) {
        return nullptr;
    }
    // GLX entry points do not depend on the context, so a new context at a
    // recycled address cannot leave a stale table.
    if (context != tableContext_) {
        std::string missing;
        if (!QtContextFactory::resolveApi(*context, gl_, missing)) {
            qWarning("OpenGL entry point %s is missing", missing.c_str());
            // Cleared so that the next activate tries to resolve the table again.
            tableContext_ = nullptr;
            return nullptr;
        }
        tableContext_ = context;
    }
    return context;
}

void GLView::paint() {
    // The mode is read and reset first, so a Pick request covers only this paint, even when the
    // window is not exposed and nothing is drawn.
    const RenderMode mode = renderMode;
    renderMode = RenderMode::Display;
    if (!isExposed()) {
        return;
    }
    const int32_t width = clientWidth();
    const int32_t height = clientHeight();
    QOpenGLContext* context = activate(width, height);
    if (context != nullptr) {
        renderScene(mode, scene_, camera_, gl_, width, height, lightMode);
        gl_.glFlush();
        // Pick paints are not swapped: their picture stays in the back buffer, and the screen
        // keeps the last Display picture.
        if (mode == RenderMode::Display) {
            context->swapBuffers(this);
        }
    }
    // Emitted even when no usable context was found and nothing was drawn.
    emit painted(mode);
}

uint32_t GLView::pickAt(int x, int y) {
    const int32_t width = clientWidth();
    const int32_t height = clientHeight();
    // Points count from 0, so in an 800 x 600 client the point (800, 0) is outside and gives 0.
    if (!isExposed() || x < 0 || y < 0 || x >= width || y >= height) {
        return 0;
    }
    // The identification picture is drawn here, synchronously, into the back
    // buffer and read at once, instead of reading whatever the last paint
    // left there: after a Display paint's swap that would be no pick picture
    // at all. Only the pixel read is drawn. Nothing is swapped, so the window
    // keeps showing the picture.
    if (activate(width, height) == nullptr) {
        return 0;
    }
    renderPickAt(scene_, camera_, gl_, width, height, x, y);
    gl_.glFlush();
    uint8_t rgba[4] = {0, 0, 0, 0};
    // GL rows count from the bottom, so client y is flipped; y 0 in a view 600 rows high reads row
    // 599.
    gl_.glReadPixels(x, height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // For example, the bytes {1, 2, 3, 255} give 0xFF030201.
    return static_cast<uint32_t>(rgba[0]) | static_cast<uint32_t>(rgba[1]) << 8 |
           static_cast<uint32_t>(rgba[2]) << 16 | static_cast<uint32_t>(rgba[3]) << 24;
}

bool GLView::applyDisplayCommand(int controlId) {
    if (!applyDisplayButton(camera_, controlId)) {
        return false;
    }
    requestUpdate();
    return true;
}

ClientPoint GLView::clientPoint(const QMouseEvent& event) const {
    // The logical position times the ratio, floored; 10.6 at a ratio of 2 gives 21.
    const QPointF device = event.position() * devicePixelRatio();
    return {static_cast<int32_t>(std::floor(device.x())),
            static_cast<int32_t>(std::floor(device.y()))};
}

void GLView::mouseMoveEvent(QMouseEvent* event) {
    const ClientPoint point = clientPoint(*event);
    // Coming in from a panel field, the first move only takes the keyboard
    // focus, so that the wheel and keys reach the view.
    const QWindow* focus = QGuiApplication::focusWindow();
    if (focus != nullptr && focus != this) {
        requestActivate();
        navigation_.focusTakenOnMove(point);
        requestUpdate();
        event->accept();
        return;
    }
    const auto pick = [this](int32_t x, int32_t y) { return pickAt(x, y); };
    if (navigation_.mouseMove(point, clientSize(), pick)) {
        requestUpdate();
    }
    event->accept();
}

void GLView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        // A right press never reaches the navigation, so a left-button drag in progress is
        // unaffected.
        emit contextMenuRequested(event->globalPosition().toPoint());
        event->accept();
        return;
    }
    if (event->button() != Qt::LeftButton) {
        QWindow::mousePressEvent(event);
        return;
    }
    // The mouse is grabbed only when the navigation asks, so moves outside the window still reach
    // a drag.
    if (navigation_.press(clientPoint(*event)).takeGrab) {
        setMouseGrabEnabled(true);
    }
    event->accept();
}

void GLView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWindow::mouseReleaseEvent(event);
        return;
    }
    const Navigation::ReleaseResult result = navigation_.release(clientPoint(*event), clientSize());
    // The selection change goes out through the broadcast with this view as sender, and one more
    // repaint is scheduled 100 ms later.
    if (result.meshClicked) {
        if (views_ != nullptr) {
            views_->updateAllViews(this, kHintSelectionChanged);
        }
        startRepaintTimer(kClickRepaintDelayMs);
    }
    if (result.releaseGrab) {
        setMouseGrabEnabled(false);
    }
    // The view repaints after every left release, whether or not a mesh was clicked.
    requestUpdate();
    event->accept();
}

void GLView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWindow::mouseDoubleClickEvent(event);
        return;
    }
    emit doubleClicked();
    event->accept();
}

void GLView::wheelEvent(QWheelEvent* event) {
    // Only the vertical wheel delta zooms the camera.
    zoomByWheel(camera_, event->angleDelta().y());
    requestUpdate();
    event->accept();
}

bool GLView::event(QEvent* event) {
    // Every update request, whether from requestUpdate or from the timer, paints here.
    if (event->type() == QEvent::UpdateRequest) {
        paint();
        return true;
    }
    return QWindow::event(event);
}

void GLView::exposeEvent(QExposeEvent*) {
    if (isExposed()) {
        paint();
    }
}

void GLView::resizeEvent(QResizeEvent* event) {
    QWindow::resizeEvent(event);
    // Resizes go through the timer, so a run of resize events paints once, 10 ms after the last.
    startRepaintTimer(kUpdateRepaintDelayMs);
}

}  // namespace kestrel
