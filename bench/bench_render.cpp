// Frame time of the display and the pick pass, off-screen with Mesa at
// 800 x 600, for 1, 10 and 100 textured 33 x 33 sculpt meshes with 512 x 512
// textures. Each frame is finished (glFinish) before the clock stops; the
// read-back of the picture is not counted.

#include <chrono>
#include <cstdio>
#include <string>

#include "bench/textured_scene.h"
#include "viewer/view/offscreen_render.h"

namespace {

using namespace kestrel;

constexpr int32_t kWidth = 800;
constexpr int32_t kHeight = 600;

// Milliseconds per frame, over at least 0.5 s and 5 frames after a warm-up.
double frameMilliseconds(OffscreenView& view, Scene& scene, RenderMode mode) {
    using Clock = std::chrono::steady_clock;
    const Camera camera;
    std::string error;
    const auto frame = [&] {
        view.makeCurrent(kWidth, kHeight, error);
        renderScene(mode, scene, camera, view.gl(), kWidth, kHeight);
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
    std::printf("%8s %14s %14s\n", "meshes", "display ms", "pick ms");
    for (const int32_t count : {1, 10, 100}) {
        Scene scene;
        bench::fillTexturedScene(scene, count);
        OffscreenView view(scene);
        std::string error;
        if (!view.makeCurrent(kWidth, kHeight, error)) {
            std::fprintf(stderr, "bench_render: %s\n", error.c_str());
            return 1;
        }
        const double display = frameMilliseconds(view, scene, RenderMode::Display);
        const double pick = frameMilliseconds(view, scene, RenderMode::Pick);
        std::printf("%8d %14.2f %14.2f\n", count, display, pick);
    }
    return 0;
}
