// Times buildFromSculpt at the three levels for an in-memory sphere sculpt
// map of 64 x 64 (a peer picture) and of 1024 x 1024, beside the plain
// reference build the tests hold it to (the path it replaced).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <utility>
#include <vector>

#include "tests/support/reference_sculpt_build.h"
#include "tools/sculptgen/shapes.h"
#include "viewer/imaging/image_buffer.h"
#include "viewer/scene/mesh.h"
#include "viewer/scene/sculpt_builder.h"

namespace {

using kestrel::ImageBuffer;

// A sphere map drawn by the example generator.
void fillSphere(ImageBuffer& image, int32_t side) {
    kestrel::sculptgen::Picture sphere = *kestrel::sculptgen::makeShape("sphere", side, side);
    image.width = sphere.width;
    image.height = sphere.height;
    image.pixels = std::move(sphere.pixels);
}

template <typename Build>
double medianMicroseconds(const ImageBuffer& image, int32_t level, int runs, Build build) {
    kestrel::Mesh mesh;
    std::vector<double> times;
    times.reserve(static_cast<size_t>(runs));
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        build(mesh, image, level);
        const auto stop = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::micro>(stop - start).count());
    }
    std::nth_element(times.begin(), times.begin() + runs / 2, times.end());
    return times[static_cast<size_t>(runs / 2)];
}

}  // namespace

int main() {
    constexpr int kRuns = 501;
    std::printf("buildFromSculpt, median of %d builds (goal at 33 x 33: at most 20 us)\n", kRuns);
    std::printf("  %-23s %11s %11s\n", "", "build", "reference");
    for (int32_t side : {64, 1024}) {
        ImageBuffer image;
        fillSphere(image, side);
        for (int32_t level : kestrel::kLevels) {
            const double now = medianMicroseconds(image, level, kRuns, kestrel::buildFromSculpt);
            const double old =
                medianMicroseconds(image, level, kRuns, kestrel::test::referenceBuildFromSculpt);
            std::printf("  %4d x %-4d at %2d x %-2d: %8.1f us %8.1f us\n", side, side, level, level,
                        now, old);
        }
    }
    return 0;
}
