// PNG through libspng, with image and chunk limits. Every colour type and
// bit depth is decoded to RGBA8 straight into the pixel words; the alpha
// byte (and tRNS) is then dropped. A file whose image data is whole reads
// even when it stops before its end chunk. Writes RGB8.

#include <spng.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "viewer/imaging/codecs/byte_io.h"
#include "viewer/imaging/codecs/image_codec.h"
#include "viewer/imaging/codecs/png_row_filter.h"

namespace kestrel {
namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint8_t kImageDataType[4] = {'I', 'D', 'A', 'T'};
// Length and type before a chunk's data, its CRC after.
constexpr size_t kChunkHeaderSize = 8;
constexpr size_t kChunkCrcSize = 4;
// Ancillary chunks (text, ICC profiles) may be and inflate to at most this
// much; the library keeps the first limit at or below the second and does
// not apply it to image data.
constexpr size_t kChunkCacheLimit = size_t{32} << 20;
constexpr size_t kChunkSizeLimit = kChunkCacheLimit;
// Deflate cannot expand data by more than about 1032 : 1.
constexpr int64_t kMaxInflateRatio = 1032;

struct ContextDeleter {
    void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};
using Context = std::unique_ptr<spng_ctx, ContextDeleter>;

struct MallocDeleter {
    void operator()(void* p) const { std::free(p); }
};

// Encodes the RGB8 rows one by one, each with the filter chosen here: the
// same filters libspng would choose itself, so the same bytes, in a fraction
// of its time. The encoder starts with every filter allowed so that it keeps
// the buffers each of them needs.
int encodeRows(spng_ctx* ctx, const std::vector<uint8_t>& rgb, size_t rowLength) {
    static constexpr int kChoiceOf[] = {SPNG_FILTER_CHOICE_NONE, SPNG_FILTER_CHOICE_SUB,
                                        SPNG_FILTER_CHOICE_UP, SPNG_FILTER_CHOICE_AVG,
                                        SPNG_FILTER_CHOICE_PAETH};
    spng_set_option(ctx, SPNG_FILTER_CHOICE, SPNG_FILTER_CHOICE_ALL);
    if (int error = spng_encode_image(ctx, nullptr, 0, SPNG_FMT_PNG,
                                      SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE)) {
        return error;
    }
    const std::vector<uint8_t> zeroRow(rowLength, 0);
    const uint8_t* previous = zeroRow.data();
    for (size_t offset = 0; offset < rgb.size(); offset += rowLength) {
        const uint8_t* row = rgb.data() + offset;
        const PngRowFilter filter = cheapestPngRowFilter(row, previous, rowLength, 3);
        spng_set_option(ctx, SPNG_FILTER_CHOICE, kChoiceOf[static_cast<int>(filter)]);
        const int error = spng_encode_row(ctx, row, rowLength);
        if (error != 0 && error != SPNG_EOI) {
            return error;
        }
        previous = row;
    }
    return 0;
}

unsigned channelsOf(uint8_t colorType) {
    switch (colorType) {
        case SPNG_COLOR_TYPE_TRUECOLOR:
            return 3;
        case SPNG_COLOR_TYPE_GRAYSCALE_ALPHA:
            return 2;
        case SPNG_COLOR_TYPE_TRUECOLOR_ALPHA:
            return 4;
        default:
            return 1;
    }
}

CodecStatus spngFailure(int error) {
    switch (error) {
        case SPNG_EOF:
        case SPNG_IO_EOF:
        case SPNG_EIDAT_TOO_SHORT:
            return codecFailure("truncated PNG data");
        case SPNG_EMEM:
            return codecFailure("out of memory decoding PNG");
        default:
            return codecFailure(std::string("invalid PNG: ") + spng_strerror(error));
    }
}

// Whether no image data chunk is cut: the library finishes the image as soon
// as the compressed stream ends, without reading the last chunk's CRC.
bool imageDataChunksWhole(std::span<const uint8_t> bytes) {
    size_t at = sizeof kSignature;
    while (at + kChunkHeaderSize <= bytes.size()) {
        uint64_t end = uint64_t{at} + kChunkHeaderSize + readBe32(bytes, at) + kChunkCrcSize;
        if (end > bytes.size()) {
            return !std::equal(std::begin(kImageDataType), std::end(kImageDataType),
                               bytes.begin() + static_cast<ptrdiff_t>(at + 4));
        }
        at = static_cast<size_t>(end);
    }
    return true;
}

class PngCodec final : public ImageCodec {
public:
    std::string_view extension() const override { return "png"; }

    bool sniff(std::span<const uint8_t> bytes) const override {
        return bytes.size() >= sizeof kSignature &&
               std::equal(std::begin(kSignature), std::end(kSignature), bytes.begin());
    }

    CodecStatus decode(std::span<const uint8_t> bytes, const DecodeLimits& limits,
                       DecodedImage& out) const override {
        out = {};
        if (!sniff(bytes)) {
            return codecFailure("not a PNG image");
        }
        Context ctx(spng_ctx_new(limits.verifyChecksums ? 0 : SPNG_CTX_IGNORE_ADLER32));
        if (!ctx) {
            return codecFailure("out of memory decoding PNG");
        }
        auto maxSide = static_cast<uint32_t>(limits.maxSide);
        spng_set_image_limits(ctx.get(), maxSide, maxSide);
        // Without these limits a chunk's stated length is allocated before its
        // bytes are read: a few hundred bytes could ask for gigabytes.
        if (spng_set_chunk_limits(ctx.get(), kChunkSizeLimit, kChunkCacheLimit) != 0) {
            return codecFailure("PNG decoder refused its chunk limits");
        }
        if (!limits.verifyChecksums) {
            spng_set_crc_action(ctx.get(), SPNG_CRC_USE, SPNG_CRC_USE);
        }
        if (int error = spng_set_png_buffer(ctx.get(), bytes.data(), bytes.size())) {
            return spngFailure(error);
        }
        spng_ihdr ihdr{};
        if (int error = spng_get_ihdr(ctx.get(), &ihdr)) {
            if ((error == SPNG_EUSER_WIDTH || error == SPNG_EUSER_HEIGHT) && bytes.size() >= 24) {
                // The header is there but too large; name its size.
                return checkImageSize(readBe32(bytes, 16), readBe32(bytes, 20), limits);
            }
            return spngFailure(error);
        }
        int64_t width = ihdr.width;
        int64_t height = ihdr.height;
        if (CodecStatus status = checkImageSize(width, height, limits); !status.ok()) {
            return status;
        }
        // The filtered rows cannot come from fewer compressed bytes than this.
        int64_t leastRawBytes = (width * height * channelsOf(ihdr.color_type) * ihdr.bit_depth) / 8;
        if (leastRawBytes / kMaxInflateRatio > static_cast<int64_t>(bytes.size())) {
            return codecFailure("truncated PNG data");
        }

        size_t size = 0;
        if (int error = spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &size)) {
            return spngFailure(error);
        }
        DecodedImage image;
        image.width = static_cast<int32_t>(width);
        image.height = static_cast<int32_t>(height);
        image.pixels.resize(static_cast<size_t>(width * height));
        if (size != image.pixels.size() * 4) {
            return codecFailure("invalid PNG: unexpected decoded size");
        }
        if (int error =
                spng_decode_image(ctx.get(), image.pixels.data(), size, SPNG_FMT_RGBA8, 0)) {
            return spngFailure(error);
        }
        if (!imageDataChunksWhole(bytes)) {
            return codecFailure("truncated PNG data");
        }
        // Read on through the chunks after the image data, which must be
        // sound, but may stop anywhere: they hold nothing the picture needs,
        // and other readers show such a file too.
        if (int error = spng_decode_chunks(ctx.get());
            error != 0 && error != SPNG_IO_EOF && error != SPNG_EOF) {
            return spngFailure(error);
        }
        // RGBA bytes in place to words, alpha dropped; independent of byte order.
        auto* rgba = reinterpret_cast<const uint8_t*>(image.pixels.data());
        for (size_t i = 0; i < image.pixels.size(); ++i) {
            const uint8_t* p = rgba + 4 * i;
            image.pixels[i] = pixelWord(p[0], p[1], p[2]);
        }
        out = std::move(image);
        return {};
    }

    CodecStatus encode(std::span<const uint32_t> pixels, int32_t width, int32_t height,
                       std::vector<uint8_t>& out) const override {
        out.clear();
        if (CodecStatus status = checkEncodeInput(pixels, width, height); !status.ok()) {
            return status;
        }
        std::vector<uint8_t> rgb;
        rgb.reserve(pixels.size() * 3);
        for (uint32_t word : pixels) {
            rgb.push_back(redOf(word));
            rgb.push_back(greenOf(word));
            rgb.push_back(blueOf(word));
        }
        Context ctx(spng_ctx_new(SPNG_CTX_ENCODER));
        if (!ctx) {
            return codecFailure("out of memory encoding PNG");
        }
        spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
        spng_ihdr ihdr{};
        ihdr.width = static_cast<uint32_t>(width);
        ihdr.height = static_cast<uint32_t>(height);
        ihdr.bit_depth = 8;
        ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR;
        if (int error = spng_set_ihdr(ctx.get(), &ihdr)) {
            return codecFailure(std::string("PNG encoder: ") + spng_strerror(error));
        }
        if (int error = encodeRows(ctx.get(), rgb, static_cast<size_t>(width) * 3)) {
            return codecFailure(std::string("PNG encoder: ") + spng_strerror(error));
        }
        size_t length = 0;
        int error = 0;
        std::unique_ptr<void, MallocDeleter> buffer(
            spng_get_png_buffer(ctx.get(), &length, &error));
        if (!buffer) {
            return codecFailure(std::string("PNG encoder: ") + spng_strerror(error));
        }
        auto* begin = static_cast<const uint8_t*>(buffer.get());
        out.assign(begin, begin + length);
        return {};
    }
};

}  // namespace

const ImageCodec& pngCodec() {
    static const PngCodec codec;
    return codec;
}

}  // namespace kestrel
