#pragma once
// Rendering contexts of the viewer's 3D view on Qt's OpenGL classes. The
// surface is the view's QWindow; the GL table comes from the context's
// getProcAddress, so all GL calls go through the libGL that Qt loads.

#include <QSurfaceFormat>

#include "platform/gl/context_list.h"
#include "platform/gl/gl_api.h"

class QOpenGLContext;

namespace kestrel {

// 24-bit RGB colour, 32-bit depth asked for, double buffered, a
// compatibility (fixed-function) context.
QSurfaceFormat viewSurfaceFormat();

class QtContextFactory : public GlContextFactory {
public:
    // The one factory of the process; never destroyed, since the scene's
    // context list keeps a pointer to it until the scene goes.
    static QtContextFactory& instance();

    // Sets the format on a window not yet created (later calls change nothing,
    // as a pixel format is set once per window).
    void setPixelFormat(GlSurface surface) override;
    // A QOpenGLContext, or nullptr when Qt cannot create one.
    GlContext createContext(GlSurface surface) override;
    // surface is a QWindow*; (nullptr, nullptr) releases the current context.
    void makeCurrent(GlSurface surface, GlContext context) override;
    // Without a running QGuiApplication the context is left to the process's
    // end: Qt can no longer reach the display to destroy it.
    void deleteContext(GlContext context) override;

    // Fills the table from the current context. False with the missing name.
    static bool resolveApi(QOpenGLContext& context, GlApi& api, std::string& missing);

private:
    QtContextFactory() = default;
};

}  // namespace kestrel
