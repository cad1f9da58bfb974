#pragma once
// Small helpers shared by the imaging tests: files of bytes and pictures
// whose every pixel differs.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"
#include "viewer/imaging/codecs/image_codec.h"

namespace kestrel::test {

// A picture with a different colour at every pixel and smooth enough for
// JPEG to keep close.
inline std::vector<uint32_t> gradientPicture(int32_t width, int32_t height) {
    std::vector<uint32_t> pixels;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            uint32_t r = static_cast<uint32_t>(x * 255 / std::max(1, width - 1));
            uint32_t g = static_cast<uint32_t>(y * 255 / std::max(1, height - 1));
            uint32_t b = static_cast<uint32_t>((x + y) * 127 / std::max(1, width + height - 2));
            pixels.push_back(r | g << 8 | b << 16);
        }
    }
    return pixels;
}

// Decodes bytes that must decode; fails the test otherwise.
inline DecodedImage decodeOk(const std::vector<uint8_t>& bytes, std::string_view extension = "") {
    DecodedImage image;
    CodecStatus status = decodeImage(bytes, extension, DecodeLimits{}, image);
    EXPECT_TRUE(status.ok()) << status.reason;
    return image;
}

// The reason the bytes are refused; empty when they decode.
inline std::string decodeFailure(const std::vector<uint8_t>& bytes,
                                 std::string_view extension = "") {
    DecodedImage image;
    CodecStatus status = decodeImage(bytes, extension, DecodeLimits{}, image);
    EXPECT_TRUE(image.pixels.empty());
    return status.reason;
}

// The largest difference of any channel between two pictures of one size.
inline int maxChannelDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    int worst = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        for (int shift = 0; shift < 32; shift += 8) {
            int da = static_cast<int>((a[i] >> shift) & 0xFF);
            int db = static_cast<int>((b[i] >> shift) & 0xFF);
            worst = std::max(worst, std::abs(da - db));
        }
    }
    return worst;
}

}  // namespace kestrel::test
