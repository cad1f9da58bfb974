// Frame time of the display and the pick pass, off-screen with Mesa at
// 800 x 600, for 1, 10 and 100 textured 33 x 33 sculpt meshes with 512 x 512
// textures, side by side with the way they were drawn before: every texture
// sent every frame, and the pick pass in immediate mode; and the pick pass
// as the view draws it under the pointer, at one pixel (the centre). Each
// frame is finished (glFinish) before the clock stops; the read-back of the
// picture is not counted.

#include <chrono>
#include <cstdio>
#include <string>

#include "bench/textured_scene.h"
#include "tests/support/previous_render_paths.h"
#include "viewer/view/offscreen_render.h"

namespace {

using namespace kestrel;

constexpr int32_t kWidth = 800;
constexpr int32_t kHeight = 600;

using Renderer = void (*)(Scene&, const Camera&, const GlApi&, int32_t, int32_t);

// Milliseconds per frame, over at least 0.5 s and 5 frames after a warm-up.
double frameMilliseconds(OffscreenView& view, Scene& scene, Renderer renderer) {
    using Clock = std::chrono::steady_clock;
    const Camera camera;
    std::string error;
    const auto frame = [&] {
        view.makeCurrent(kWidth, kHeight, error);
        renderer(scene, camera, view.gl(), kWidth, kHeight);
        view.gl().glFinish();
    };
    frame();
    int frames = 0;
    const Clock::time_point start = Clock::now();
    Clock::duration elapsed{};
    while (frames < 5 || elapsed < std::chrono::milliseconds(500)) {
        frame();
        ++frames;
        elapsed = Clock::now() - start;
    }
    return std::chrono::duration<double, std::milli>(elapsed).count() / frames;
}

}  // namespace

int main() {
    std::printf("render frame at %d x %d (Mesa off-screen), 33 x 33 meshes, 512 x 512 textures\n",
                kWidth, kHeight);
    std::printf("display: textures kept (now) vs sent every frame (before)\n");
    std::printf("pick: kept arrays (now) vs immediate mode (before); at one pixel (1 px)\n");
    std::printf("%8s %12s %12s %8s %12s %12s %8s %12s\n", "meshes", "display now", "before",
                "ratio", "pick now", "before", "ratio", "pick 1 px");
    for (const int32_t count : {1, 10, 100}) {
        Scene scene;
        bench::fillTexturedScene(scene, count);
        OffscreenView view(scene);
        std::string error;
        if (!view.makeCurrent(kWidth, kHeight, error)) {
            std::fprintf(stderr, "bench_render: %s\n", error.c_str());
            return 1;
        }
        const double displayBefore =
            frameMilliseconds(view, scene, test::uploadEveryFrameDisplayRender);
        const double display = frameMilliseconds(view, scene, test::classicDisplayRender);
        const double pickBefore = frameMilliseconds(view, scene, test::immediatePickRender);
        const double pick = frameMilliseconds(view, scene, renderPick);
        const double pickPixel = frameMilliseconds(
            view, scene, [](Scene& s, const Camera& c, const GlApi& gl, int32_t w, int32_t h) {
                renderPickAt(s, c, gl, w, h, w / 2, h / 2);
            });
        std::printf("%8d %12.2f %12.2f %7.1fx %12.2f %12.2f %7.1fx %12.2f\n", count, display,
                    displayBefore, displayBefore / display, pick, pickBefore, pickBefore / pick,
                    pickPixel);
    }
    return 0;
}
