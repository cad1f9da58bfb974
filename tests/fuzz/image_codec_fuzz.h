#pragma once
// The body shared by the image decoder harnesses: decode arbitrary bytes;
// whatever decodes must encode again, and a lossless codec must read its own
// output back to the same pixels.

#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "viewer/imaging/codecs/image_codec.h"

namespace kestrel::fuzz {

inline void decodeAndRoundTrip(const ImageCodec& codec, const uint8_t* data, size_t size,
                               bool lossless) {
    DecodeLimits limits;
    limits.maxPixels = int64_t{1} << 12;  // keeps every run quick; the checks are the same code
    limits.verifyChecksums = false;       // lets mutated PNG data reach the decoder
    DecodedImage image;
    CodecStatus status = codec.decode(std::span(data, size), limits, image);
    if (!status.ok()) {
        if (!image.pixels.empty() || status.reason.empty()) {
            std::abort();
        }
        return;
    }
    if (image.pixels.size() !=
        static_cast<size_t>(image.width) * static_cast<size_t>(image.height)) {
        std::abort();
    }
    for (uint32_t word : image.pixels) {
        if (word >> 24) {
            std::abort();
        }
    }
    std::vector<uint8_t> encoded;
    if (!codec.encode(image.pixels, image.width, image.height, encoded).ok()) {
        std::abort();
    }
    DecodedImage again;
    if (!codec.decode(encoded, limits, again).ok() || again.width != image.width ||
        again.height != image.height || (lossless && again.pixels != image.pixels)) {
        std::abort();
    }
}

}  // namespace kestrel::fuzz
