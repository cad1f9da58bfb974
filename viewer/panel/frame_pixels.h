#pragma once
// The picture a preview frame shows: width x height words in device order
// (blue in bits 0-7, red in 16-23, bits 24-31 zero), or nothing.

#include <cstdint>
#include <vector>

namespace kestrel {

struct FramePixels {
    std::vector<uint32_t> pixels;  // empty: nothing to show
    int32_t width = 0;
    int32_t height = 0;

    bool empty() const { return pixels.empty(); }
    void clear() {
        pixels = {};
        width = 0;
        height = 0;
    }
};

// Copies width x height image words (red in bits 0-7) into the frame,
// exchanging red and blue. Nothing for a null source or a size that is not
// positive; the frame's array is reused when the size stays.
void setFramePixels(const uint32_t* source, FramePixels& frame, int32_t width, int32_t height);

}  // namespace kestrel
