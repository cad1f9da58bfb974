/*
 * Renders the scene into Mesa's off-screen surface and reads it back. makeCurrent loads Mesa,
 * sizes the surface and gets a context from the scene's context list. render then draws through
 * renderScene, and readPixels copies the result out. renderOffscreen wraps one view for a single
 * frame.
 */
#include "viewer/view/offscreen_render.h"

#include "viewer/scene/scene.h"

namespace kestrel {

bool OffscreenView::makeCurrent(int32_t width, int32_t height, std::string& error) {
    OsMesaContextFactory& factory = OsMesaContextFactory::instance();
    if (!factory.load(error)) {
        return false;
    }
    // The surface is resized only when the size changes, so frames of one size keep their buffer.
    if (width != surface_.width() || height != surface_.height()) {
        if (!surface_.resize(width, height)) {
            error = "picture size " + std::to_string(width) + " x " + std::to_string(height) +
                    " is outside 1 to " + std::to_string(OsMesaSurface::kMaxSide);
            return false;
        }
    }
    ContextList& contexts = scene_.contextList();
    // contextId_ starts at -1, so the first call asks for a new context. Success means the list
    // holds an entry with the returned id and a non-null context.
    contextId_ = contexts.activateContext(factory, &surface_, contextId_, width, height);
    for (const ContextEntry& entry : contexts.entries()) {
        if (entry.id == contextId_ && entry.context != nullptr) {
            return true;
        }
    }
    error = "cannot create an off-screen OpenGL context";
    return false;
}

std::vector<uint8_t> OffscreenView::readPixels() {
    // glFinish completes the drawing before the surface memory is copied.
    gl().glFinish();
    std::vector<uint8_t> pixels = surface_.pixelsTopFirst();
    for (size_t alpha = 3; alpha < pixels.size(); alpha += 4) {
        pixels[alpha] = 255;
    }
    return pixels;
}

bool OffscreenView::render(const Camera& camera, int32_t width, int32_t height, RenderMode mode,
                           std::vector<uint8_t>& rgbaTopFirst, std::string& error,
                           LightMode light) {
    if (!makeCurrent(width, height, error)) {
        return false;
    }
    renderScene(mode, scene_, camera, gl(), width, height, light);
    rgbaTopFirst = readPixels();
    return true;
}

bool renderOffscreen(Scene& scene, const Camera& camera, int32_t width, int32_t height, bool pick,
                     std::vector<uint8_t>& rgbaTopFirst, std::string& error, LightMode light) {
    // A new view starts with contextId_ at -1, so each call makes its own context.
    OffscreenView view(scene);
    return view.render(camera, width, height, pick ? RenderMode::Pick : RenderMode::Display,
                       rgbaTopFirst, error, light);
}

}  // namespace kestrel
