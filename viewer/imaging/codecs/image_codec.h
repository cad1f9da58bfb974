#pragma once
// One codec per image file format behind one small interface. Decoders turn
// the bytes of a file into pixel words (red in bits 0-7, green 8-15, blue
// 16-23, zero in 24-31; rows top first): alpha is dropped, not blended, grey
// is expanded to R = G = B, palettes are expanded and 16-bit channels are
// reduced to 8 bits. Every decoder is safe on untrusted bytes: sizes are
// checked against the limits and against the bytes present before anything
// is allocated for the picture.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

inline constexpr int32_t kMaxImageSide = 32768;
inline constexpr int64_t kMaxImagePixels = int64_t{64} * 1024 * 1024;

struct DecodeLimits {
    int32_t maxSide = kMaxImageSide;
    int64_t maxPixels = kMaxImagePixels;
    // Off only for fuzzing, so that mutated files get past the checksums.
    bool verifyChecksums = true;
};

struct DecodedImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;  // width x height pixel words
};

// The outcome of a decode or an encode: an empty reason means success.
struct [[nodiscard]] CodecStatus {
    std::string reason;
    bool ok() const { return reason.empty(); }
};

inline CodecStatus codecFailure(std::string reason) {
    return CodecStatus{std::move(reason)};
}

// Refuses sides below 1 and pictures beyond the limits, naming the size.
CodecStatus checkImageSize(int64_t width, int64_t height, const DecodeLimits& limits);

// Refuses a picture to encode whose word count is not width x height or
// whose size is beyond the default limits.
CodecStatus checkEncodeInput(std::span<const uint32_t> pixels, int32_t width, int32_t height);

class ImageCodec {
public:
    virtual ~ImageCodec() = default;
    // The lower-case extension this codec writes: "bmp", "jpg", "tga", "png".
    virtual std::string_view extension() const = 0;
    // True when the bytes start with this format's signature. TGA has none:
    // its sniff checks the whole header strictly and is asked last.
    virtual bool sniff(std::span<const uint8_t> bytes) const = 0;
    // On failure `out` is left empty.
    virtual CodecStatus decode(std::span<const uint8_t> bytes, const DecodeLimits& limits,
                               DecodedImage& out) const = 0;
    // `pixels` holds width x height words; `out` receives the whole file.
    virtual CodecStatus encode(std::span<const uint32_t> pixels, int32_t width, int32_t height,
                               std::vector<uint8_t>& out) const = 0;
};

const ImageCodec& bmpCodec();
const ImageCodec& jpegCodec();
const ImageCodec& pngCodec();
const ImageCodec& tgaCodec();

// The codec that writes files with this lower-case extension, or nullptr.
const ImageCodec* codecForExtension(std::string_view extension);

// Picks the codec by the file's signature (PNG, JPEG, BMP, then a strictly
// valid TGA header). `extension` (lower case, may be empty) only makes the
// refusal of a ".tga" file name the fault in its header.
CodecStatus decodeImage(std::span<const uint8_t> bytes, std::string_view extension,
                        const DecodeLimits& limits, DecodedImage& out);

}  // namespace kestrel
