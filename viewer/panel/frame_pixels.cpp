/*
 * Fills a preview frame from image words, swapping red and blue in each pixel.
 */
#include "viewer/panel/frame_pixels.h"

#include "viewer/imaging/image_buffer.h"

namespace kestrel {

void setFramePixels(const uint32_t* source, FramePixels& frame, int32_t width, int32_t height) {
    if (!source || width <= 0 || height <= 0) {
        return;
    }
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    // The array is reallocated only when the size changes; otherwise every word is overwritten in
    // place.
    if (frame.width != width || frame.height != height || frame.pixels.size() != count) {
        frame.pixels.assign(count, 0);
    }
    for (size_t i = 0; i < count; ++i) {
        frame.pixels[i] = swapRedBlue(source[i]);
    }
    frame.width = width;
    frame.height = height;
}

}  // namespace kestrel
