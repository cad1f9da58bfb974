// Times buildFromSculpt at the three levels for an in-memory sphere sculpt
// map of 64 x 64 (a peer picture) and of 1024 x 1024.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "viewer/imaging/image_buffer.h"
#include "viewer/scene/mesh.h"
#include "viewer/scene/sculpt_builder.h"

namespace {

using kestrel::ImageBuffer;

uint32_t encode(float coordinate) {
    const float scaled = std::round((coordinate + 0.5f) * 256.0f);
    return static_cast<uint32_t>(std::clamp(scaled, 0.0f, 255.0f));
}

// Columns run round the equator, rows from the top pole to the bottom pole.
void fillSphere(ImageBuffer& image, int32_t side) {
    image.width = side;
    image.height = side;
    image.allocatePixels(side, side);
    const float pi = std::numbers::pi_v<float>;
    for (int32_t row = 0; row < side; ++row) {
        const float latitude = pi * static_cast<float>(row) / static_cast<float>(side - 1);
        for (int32_t col = 0; col < side; ++col) {
            const float longitude = 2 * pi * static_cast<float>(col) / static_cast<float>(side);
            const float x = 0.5f * std::sin(latitude) * std::cos(longitude);
            const float y = 0.5f * std::sin(latitude) * std::sin(longitude);
            const float z = 0.5f * std::cos(latitude);
            image.pixels[static_cast<size_t>(row) * static_cast<size_t>(side) +
                         static_cast<size_t>(col)] = encode(x) | encode(y) << 8 | encode(z) << 16;
        }
    }
}

double medianMicroseconds(const ImageBuffer& image, int32_t level, int runs) {
    kestrel::Mesh mesh;
    std::vector<double> times;
    times.reserve(static_cast<size_t>(runs));
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        kestrel::buildFromSculpt(mesh, image, level);
        const auto stop = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::micro>(stop - start).count());
    }
    std::nth_element(times.begin(), times.begin() + runs / 2, times.end());
    return times[static_cast<size_t>(runs / 2)];
}

}  // namespace

int main() {
    constexpr int kRuns = 501;
    std::printf("buildFromSculpt, median of %d builds\n", kRuns);
    for (int32_t side : {64, 1024}) {
        ImageBuffer image;
        fillSphere(image, side);
        for (int32_t level : kestrel::kLevels) {
            std::printf("  %4d x %-4d at %2d x %-2d: %8.1f us\n", side, side, level, level,
                        medianMicroseconds(image, level, kRuns));
        }
    }
    return 0;
}
