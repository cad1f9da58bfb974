#pragma once
// The 3D view: an OpenGL window that the main window embeds. Its rendering
// context lives in the scene's context list (the view keeps only the id);
// each paint makes it current for the window's size and draws the picture,
// or, in Pick mode, the identification colours without showing them.
// Mouse moves pick what lies under the cursor; the left button selects a
// sculpt mesh, turns the camera or drags an arrow of the axis marker; the
// wheel zooms (see navigation.h for the arithmetic).

#include <QPoint>
#include <QTimer>
#include <QWindow>
#include <cstdint>

#include "platform/gl/gl_api.h"
#include "viewer/scene/update_broadcast.h"
#include "viewer/view/camera.h"
#include "viewer/view/navigation.h"
#include "viewer/view/scene_renderer.h"

class QOpenGLContext;

namespace kestrel {

class Scene;

class GLView : public QWindow, public DocumentView {
    Q_OBJECT

public:
    // The deferred-repaint timer: one-shot, restarted by every request.
    static constexpr int kRepaintTimerId = 101;
    static constexpr int kUpdateRepaintDelayMs = 10;
    // After a click on a mesh: one more repaint, when the panel has caught up.
    static constexpr int kClickRepaintDelayMs = 100;

    // scene, camera and views (the document's broadcast, through which a
    // click on a mesh tells the other views; nullptr: nobody is told) must
    // outlive the view.
    GLView(Scene& scene, Camera& camera, UpdateBroadcast* views = nullptr,
           QWindow* parent = nullptr);
    ~GLView() override;

    int32_t contextId = -1;                       // -1 until the first paint
    RenderMode renderMode = RenderMode::Display;  // what the next paint draws
    LightMode lightMode = LightMode::Classic;     // how Display paints are lit

    // Document update: hints 1 (scene changed by the panel) and 2 (selection
    // changed in the view) repaint after 10 ms; any other hint at once.
    void documentUpdated(int hint) override;

    // The identification colour under client point (x, y), from the top
    // left: red in bits 0-7, green 8-15, blue 16-23, alpha 24-31; 0 outside
    // the window or while it is not shown.
    uint32_t pickAt(int x, int y);

    // Starts the repaint timer (restarting a running one): exactly one
    // repaint `ms` milliseconds after the last start.
    void startRepaintTimer(int ms);

    // The paint cycle: make the context current for the client size, draw
    // in renderMode (Display: flush and swap; Pick: flush only, the picture
    // stays in the back buffer), then set renderMode back to Display.
    void paint();

    // Applies the Display button with that control id (kDisplayX90 ...
    // kDisplayRight, view_operations.h) to the camera and repaints. False,
    // nothing done, for any other id.
    bool applyDisplayCommand(int controlId);

    // Client size in device pixels; client points (pickAt) count in them too.
    int32_t clientWidth() const;
    int32_t clientHeight() const;

    // The left button's state and what the cursor last picked.
    const Navigation& navigation() const { return navigation_; }

signals:
    // After every paint, with the mode that paint used.
    void painted(kestrel::RenderMode mode);
    // A double click of the left button: the main window leaves the
    // top-most stacking.
    void doubleClicked();
    // The right button went down at `globalPosition` (screen coordinates):
    // the main window shows the view's context menu there.
    void contextMenuRequested(QPoint globalPosition);

protected:
    bool event(QEvent* event) override;
    void exposeEvent(QExposeEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // activateContext for the client size and a GL table for the context;
    // nullptr when there is no usable context.
    QOpenGLContext* activate(int32_t width, int32_t height);
    // The event's position in client points (device pixels).
    ClientPoint clientPoint(const QMouseEvent& event) const;
    ClientSize clientSize() const { return {clientWidth(), clientHeight()}; }

    Scene& scene_;
    Camera& camera_;
    UpdateBroadcast* views_;
    Navigation navigation_;
    QTimer repaintTimer_;
    GlApi gl_;
    const QOpenGLContext* tableContext_ = nullptr;  // the context gl_ was filled from
};

}  // namespace kestrel
