#pragma once
// The 3D view: an OpenGL window that the main window embeds. Its rendering
// context lives in the scene's context list (the view keeps only the id);
// each paint makes it current for the window's size and draws the picture,
// or, in Pick mode, the identification colours without showing them.

#include <QTimer>
#include <QWindow>
#include <cstdint>

#include "platform/gl/gl_api.h"
#include "viewer/scene/update_broadcast.h"
#include "viewer/view/camera.h"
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

    // scene and camera must outlive the view.
    GLView(Scene& scene, Camera& camera, QWindow* parent = nullptr);
    ~GLView() override;

    int32_t contextId = -1;                       // -1 until the first paint
    RenderMode renderMode = RenderMode::Display;  // what the next paint draws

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

    // Client size in device pixels; client points (pickAt) count in them too.
    int32_t clientWidth() const;
    int32_t clientHeight() const;

signals:
    // After every paint, with the mode that paint used.
    void painted(kestrel::RenderMode mode);

protected:
    bool event(QEvent* event) override;
    void exposeEvent(QExposeEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // activateContext for the client size and a GL table for the context;
    // nullptr when there is no usable context.
    QOpenGLContext* activate(int32_t width, int32_t height);

    Scene& scene_;
    Camera& camera_;
    QTimer repaintTimer_;
    GlApi gl_;
    const QOpenGLContext* tableContext_ = nullptr;  // the context gl_ was filled from
};

}  // namespace kestrel
