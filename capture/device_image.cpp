/*
 * Copies device-order words row by row into an RGB32 QImage. A width or height that is not
 * positive, or a buffer shorter than width x height words, gives a null image.
 */
#include "capture/device_image.h"

namespace kestrel {

QImage deviceImage(std::span<const uint32_t> words, int32_t width, int32_t height) {
    if (width <= 0 || height <= 0 ||
        words.size() < static_cast<size_t>(width) * static_cast<size_t>(height)) {
        return {};
    }
    QImage image(width, height, QImage::Format_RGB32);
    for (int32_t y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        const uint32_t* source = words.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
        for (int32_t x = 0; x < width; ++x) {
            row[x] = 0xFF000000u | source[x];  // RGB32 wants the top byte set
        }
    }
    return image;
}

}  // namespace kestrel
