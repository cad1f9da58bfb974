#pragma once
// Headless rendering of the scene with Mesa's off-screen renderer, for the
// command line and tests. Contexts come from the scene's context list, as in
// the 3D view: one per size, reused while the size stays.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gl/osmesa_context.h"
#include "viewer/view/camera.h"
#include "viewer/view/scene_renderer.h"

namespace kestrel {

class Scene;

class OffscreenView {
public:
    // The scene must outlive the view.
    explicit OffscreenView(Scene& scene) : scene_(scene) {}

    // Makes this view's context for width x height current (creating or
    // replacing it). False with a reason when Mesa is unavailable, the size
    // is outside 1..OsMesaSurface::kMaxSide, or no context could be made.
    bool makeCurrent(int32_t width, int32_t height, std::string& error);

    // One frame as the 3D view paints it in `mode`, finished and read back.
    bool render(const Camera& camera, int32_t width, int32_t height, RenderMode mode,
                std::vector<uint8_t>& rgbaTopFirst, std::string& error,
                LightMode light = LightMode::Classic);

    // After a successful makeCurrent: the GL table, and the pixels drawn so
    // far (glFinish first), RGBA rows top first. Alpha reads 255, as from the
    // view's colour buffer, which has no alpha.
    const GlApi& gl() const { return OsMesaContextFactory::instance().api(); }
    std::vector<uint8_t> readPixels();

    int32_t contextId() const { return contextId_; }

private:
    Scene& scene_;
    OsMesaSurface surface_;
    int32_t contextId_ = -1;
};

// One frame (the display picture, or the pick picture when `pick`) of the
// scene at width x height with `camera`. Each call adds a context to the
// scene's list (released with the scene); use OffscreenView for many frames.
bool renderOffscreen(Scene& scene, const Camera& camera, int32_t width, int32_t height, bool pick,
                     std::vector<uint8_t>& rgbaTopFirst, std::string& error,
                     LightMode light = LightMode::Classic);

}  // namespace kestrel
