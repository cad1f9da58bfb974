// Image decoding and resampling: decodes a 1024 x 1024 PNG and JPEG made in
// memory by our own encoders, and resamples 256 x 256 to 512 x 512. Prints
// the best and the median time of several runs.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "viewer/imaging/codecs/image_codec.h"
#include "viewer/imaging/image_buffer.h"

namespace {

using Clock = std::chrono::steady_clock;

// Smooth gradients with a little noise, like a painted texture.
std::vector<uint32_t> picture(int32_t width, int32_t height) {
    // The fixed seed gives every run the same pixels, so both codecs encode identical input. Each
    // pixel advances a linear congruential state, and bits 24 to 26 of it become a noise value
    // from 0 to 7.
    std::vector<uint32_t> pixels;
    pixels.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
    uint32_t state = 12345;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            uint32_t noise = (state >> 24) & 7;
            // Red rises with x, green with y and blue follows the low byte of x ^ y, each plus
            // noise and masked to one byte; at x = 512 of 1024, red is 512 * 255 / 1024 = 127,
            // plus 0 to 7.
            uint32_t r = (static_cast<uint32_t>(x * 255 / width) + noise) & 0xFF;
            uint32_t g = (static_cast<uint32_t>(y * 255 / height) + noise) & 0xFF;
            uint32_t b = (static_cast<uint32_t>((x ^ y) & 0xFF) + noise) & 0xFF;
            // Packs red into the low byte, green into the next and blue into the third, leaving
            // the top byte zero.
            pixels.push_back(r | g << 8 | b << 16);
        }
    }
    return pixels;
}

void report(const char* what, int runs, const std::function<void()>& work) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        auto start = Clock::now();
        work();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    // After sorting, front() is the best time and index size / 2 is the median; with 15 runs that
    // is index 7.
    std::sort(ms.begin(), ms.end());
    std::printf("%-42s best %8.2f ms   median %8.2f ms   (%d runs)\n", what, ms.front(),
                ms[ms.size() / 2], runs);
}

void benchDecode(const char* what, const kestrel::ImageCodec& codec,
                 const std::vector<uint32_t>& pixels) {
    std::vector<uint8_t> file;
    // The file is encoded once, outside the timing, so only decoding is measured. The fixed 1024 x
    // 1024 size means pixels must hold 1024 * 1024 words.
    if (!codec.encode(pixels, 1024, 1024, file).ok()) {
        std::printf("%s: encoding failed\n", what);
        return;
    }
    report(what, 15, [&] {
        kestrel::DecodedImage image;
        // A failed decode is printed, but its run still counts toward the figures.
        if (!codec.decode(file, kestrel::DecodeLimits{}, image).ok()) {
            std::printf("%s: decoding failed\n", what);
        }
    });
    std::printf("%-42s %zu bytes\n", "  file size", file.size());
}

}  // namespace

int main() {
    const auto big = picture(1024, 1024);
    benchDecode("decode PNG 1024 x 1024 (RGB8)", kestrel::pngCodec(), big);
    benchDecode("decode JPEG 1024 x 1024 (quality 90, 4:4:4)", kestrel::jpegCodec(), big);

    const auto small = picture(256, 256);
    report("resampleBicubic 256 x 256 -> 512 x 512", 9, [&] {
        kestrel::ImageBuffer image;
        // The copy of small happens inside the timed work, so each run also includes copying 65536
        // words.
        image.pixels = small;
        image.width = 256;
        image.height = 256;
        image.resampleBicubic(512, 512);
    });
    return 0;
}
