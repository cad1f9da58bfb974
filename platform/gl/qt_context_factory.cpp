/*
 * Builds the context factory on Qt. Surfaces are QWindow pointers, and contexts are heap
 * QOpenGLContext objects made with the view's fixed format and held through the GlContext handle
 * until deleteContext. makeCurrent and deleteContext do nothing once no QGuiApplication exists.
 * resolveApi fills the GL table from a context's getProcAddress.
 */
#include "platform/gl/qt_context_factory.h"

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QWindow>

namespace kestrel {

QSurfaceFormat viewSurfaceFormat() {
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setRedBufferSize(8);
    format.setGreenBufferSize(8);
    format.setBlueBufferSize(8);
    // No alpha and no stencil; version 2.1 with the compatibility profile keeps the fixed-function
    // calls of the table available.
    format.setAlphaBufferSize(0);
    format.setDepthBufferSize(32);
    format.setStencilBufferSize(0);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    format.setVersion(2, 1);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    return format;
}

QtContextFactory& QtContextFactory::instance() {
    static QtContextFactory* const factory = new QtContextFactory;
    return *factory;
}

void QtContextFactory::setPixelFormat(GlSurface surface) {
    auto* window = static_cast<QWindow*>(surface);
    // handle() is null until the native window exists, and only before then is the format applied.
    if (window != nullptr && window->handle() == nullptr) {
        window->setSurfaceType(QSurface::OpenGLSurface);
        window->setFormat(viewSurfaceFormat());
    }
}

GlContext QtContextFactory::createContext(GlSurface) {
    // The surface argument is not used: the context is made from the format alone and bound to a
    // window later, in makeCurrent.
    auto* context = new QOpenGLContext;
    context->setFormat(viewSurfaceFormat());
    if (!context->create()) {
        delete context;
        return nullptr;
    }
    return context;
}

void QtContextFactory::makeCurrent(GlSurface surface, GlContext context) {
    if (QGuiApplication::instance() == nullptr) {
        return;
    }
    auto* window = static_cast<QWindow*>(surface);
    auto* glContext = static_cast<QOpenGLContext*>(context);
    if (window == nullptr || glContext == nullptr) {
        if (QOpenGLContext* current = QOpenGLContext::currentContext()) {
            current->doneCurrent();
        }
        return;
    }
    // After a failed bind, doneCurrent leaves this context not current.
    if (!glContext->makeCurrent(window)) {
        glContext->doneCurrent();
    }
}

void QtContextFactory::deleteContext(GlContext context) {
    if (QGuiApplication::instance() != nullptr) {
        // Without an application the context is not deleted.
        delete static_cast<QOpenGLContext*>(context);
    }
}

bool QtContextFactory::resolveApi(QOpenGLContext& context, GlApi& api, std::string& missing) {
    const auto resolve = [&context](const char* name) -> GlProc {
        return context.getProcAddress(name);
    };
    return resolveGlApi(api, resolve, missing);
}

}  // namespace kestrel
