// Frame time while the user drags the background of the 3D view to turn the
// camera, off-screen with Mesa at 800 x 600, over 10 textured 33 x 33 sculpt
// meshes (512 x 512 textures): each step is one mouse move through the
// navigation and one display frame, finished (glFinish). For comparison, a
// hover step: the pick picture drawn and one pixel read back.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/textured_scene.h"
#include "viewer/view/navigation.h"
#include "viewer/view/offscreen_render.h"

namespace {

using namespace kestrel;
using Clock = std::chrono::steady_clock;

constexpr ClientSize kClient{800, 600};
constexpr int32_t kMeshes = 10;
constexpr int kSteps = 200;

struct Figures {
    double mean = 0;
    double fastest = 0;
    double slowest = 0;
};

// Times `step(i)` for i in 0..kSteps-1, after one warm-up call.
template <typename Step>
Figures timeSteps(Step step) {
    step(0);
    std::vector<double> ms;
    for (int i = 0; i < kSteps; ++i) {
        const Clock::time_point start = Clock::now();
        step(i);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    Figures f;
    for (double m : ms) {
        f.mean += m / kSteps;
    }
    f.fastest = *std::min_element(ms.begin(), ms.end());
    f.slowest = *std::max_element(ms.begin(), ms.end());
    return f;
}

// A cursor path around the view's centre: a circle of 200 pixels.
ClientPoint pathPoint(int i) {
    const double angle = 6.283185307179586 * i / kSteps;
    return {kClient.width / 2 + static_cast<int32_t>(200 * std::cos(angle)),
            kClient.height / 2 + static_cast<int32_t>(200 * std::sin(angle))};
}

}  // namespace

int main() {
    Scene scene;
    bench::fillTexturedScene(scene, kMeshes);
    Camera camera;
    OffscreenView view(scene);
    std::string error;
    if (!view.makeCurrent(kClient.width, kClient.height, error)) {
        std::fprintf(stderr, "bench_navigation: %s\n", error.c_str());
        return 1;
    }
    const GlApi& gl = view.gl();
    const auto pickAt = [&](int32_t x, int32_t y) {
        renderScene(RenderMode::Pick, scene, camera, gl, kClient.width, kClient.height);
        uint8_t rgba[4] = {0, 0, 0, 0};
        gl.glReadPixels(x, kClient.height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return static_cast<uint32_t>(rgba[0]) | static_cast<uint32_t>(rgba[1]) << 8 |
               static_cast<uint32_t>(rgba[2]) << 16 | static_cast<uint32_t>(rgba[3]) << 24;
    };

    Navigation navigation(scene, camera);
    const Figures hover =
        timeSteps([&](int i) { navigation.mouseMove(pathPoint(i), kClient, pickAt); });

    // Press on a corner, where only the background is.
    navigation.mouseMove({5, 5}, kClient, pickAt);
    navigation.press({5, 5});
    if (!navigation.dragging() || navigation.hoverMeshIndex() >= 1) {
        std::fprintf(stderr, "bench_navigation: the press found no background\n");
        return 1;
    }
    const Figures drag = timeSteps([&](int i) {
        navigation.mouseMove(pathPoint(i), kClient, pickAt);
        renderScene(RenderMode::Display, scene, camera, gl, kClient.width, kClient.height);
        gl.glFinish();
    });
    navigation.release(pathPoint(kSteps - 1), kClient);

    std::printf("background drag at %d x %d (Mesa off-screen), %d textured 33 x 33 meshes\n",
                kClient.width, kClient.height, kMeshes);
    std::printf("%-24s %10s %10s %10s\n", "step", "mean ms", "fastest", "slowest");
    std::printf("%-24s %10.2f %10.2f %10.2f\n", "drag move + display", drag.mean, drag.fastest,
                drag.slowest);
    std::printf("%-24s %10.2f %10.2f %10.2f\n", "hover pick", hover.mean, hover.fastest,
                hover.slowest);
    return 0;
}
