// Bicubic resampling: every target pixel is a normalised sum of the 5 x 5
// source pixels around its source position, weighted by the cubic
// convolution kernel (a = -1) of their radial distance. The picture wraps
// around at all four edges, and all four bytes of a word are resampled.

#include <cmath>

#include "viewer/imaging/codecs/image_codec.h"
#include "viewer/imaging/image_buffer.h"

namespace kestrel {
namespace {

// Taps above the top row read the bottom rows, and so on at every edge.
int64_t wrapIndex(int64_t index, int64_t size) {
    int64_t wrapped = index % size;
    return wrapped < 0 ? wrapped + size : wrapped;
}

double kernelWeight(double r) {
    if (r <= 1.0) {
        return 1.0 - 2.0 * r * r + r * r * r;
    }
    return 4.0 - 8.0 * r + 5.0 * r * r - r * r * r;
}

// Truncates toward zero and clamps to a byte; NaN (no weight at all) gives 0.
uint32_t toByte(double value) {
    if (!(value > 0.0)) {
        return 0;
    }
    if (value >= 255.0) {
        return 255;
    }
    return static_cast<uint32_t>(value);
}

}  // namespace

void ImageBuffer::resampleBicubic(int32_t newWidth, int32_t newHeight) {
    if (!hasPixels()) {
        return;
    }
    if (newWidth <= 0 || newHeight <= 0 || newWidth > kMaxImageSide || newHeight > kMaxImageSide ||
        int64_t{newWidth} * newHeight > kMaxImagePixels) {
        return;
    }
    const int64_t srcWidth = width;
    const int64_t srcHeight = height;
    if (srcWidth <= 0 || srcHeight <= 0 ||
        pixels.size() != static_cast<size_t>(srcWidth * srcHeight)) {
        return;
    }

    std::vector<uint32_t> result(static_cast<size_t>(newWidth) * static_cast<size_t>(newHeight), 0);
    for (int64_t i = 0; i < newHeight; ++i) {
        const double sy = static_cast<double>(srcHeight) * (static_cast<double>(i) / newHeight);
        const auto ky = static_cast<int64_t>(sy);
        for (int64_t j = 0; j < newWidth; ++j) {
            const double sx = static_cast<double>(srcWidth) * (static_cast<double>(j) / newWidth);
            const auto kx = static_cast<int64_t>(sx);
            double sums[4] = {0.0, 0.0, 0.0, 0.0};
            double weightSum = 0.0;
            for (int64_t k = ky - 2; k <= ky + 2; ++k) {
                const double dy = static_cast<double>(k) - sy;
                const uint32_t* row = pixels.data() + wrapIndex(k, srcHeight) * srcWidth;
                for (int64_t l = kx - 2; l <= kx + 2; ++l) {
                    const double dx = static_cast<double>(l) - sx;
                    const double r = std::sqrt(dy * dy + dx * dx);
                    if (r > 2.0) {
                        continue;
                    }
                    const double weight = kernelWeight(r);
                    const uint32_t word = row[wrapIndex(l, srcWidth)];
                    for (int b = 0; b < 4; ++b) {
                        sums[b] += weight * static_cast<double>((word >> (8 * b)) & 0xFFu);
                    }
                    weightSum += weight;
                }
            }
            uint32_t out = 0;
            for (int b = 0; b < 4; ++b) {
                out |= toByte(sums[b] / weightSum) << (8 * b);
            }
            result[static_cast<size_t>(i * newWidth + j)] = out;
        }
    }
    pixels = std::move(result);
    width = newWidth;
    height = newHeight;
    markPixelsChanged();
}

}  // namespace kestrel
