/*
 * Converts a preview frame's row-major words into an opaque RGB32 image, one scanline at a time.
 */
#include "viewer/panel/widgets/frame_image.h"

namespace kestrel {

QImage frameImage(const FramePixels& frame) {
    if (frame.empty()) {
        return {};
    }
    // Device order is Qt's 0xAARRGGBB without the alpha byte.
    QImage image(frame.width, frame.height, QImage::Format_RGB32);
    for (int32_t y = 0; y < frame.height; ++y) {
        auto* line = reinterpret_cast<uint32_t*>(image.scanLine(y));
        // Row y starts at word y * width of the frame's pixel vector.
        const uint32_t* source =
            frame.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(frame.width);
        for (int32_t x = 0; x < frame.width; ++x) {
            // The OR forces the top byte to 0xFF so every pixel draws opaque.
            line[x] = source[x] | 0xFF000000u;
        }
    }
    return image;
}

}  // namespace kestrel
