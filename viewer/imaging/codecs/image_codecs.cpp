/*
 * Holds the size checks the codecs share and the choice of a codec, by extension for writing or by
 * signature for reading. decodeImage hands the bytes to the first codec whose sniff matches, and
 * checkEncodeInput reuses checkImageSize with the default limits.
 */
#include "viewer/imaging/codecs/image_codec.h"

namespace kestrel {

CodecStatus checkImageSize(int64_t width, int64_t height, const DecodeLimits& limits) {
    // Built before either check, so both refusals name the same size.
    std::string size = "(" + std::to_string(width) + " x " + std::to_string(height) + ")";
    if (width < 1 || height < 1) {
        return codecFailure("invalid image size " + size);
    }
    // The side checks come first; with both sides within maxSide the int64 product cannot
    // overflow. At the defaults 8192 x 8192 is exactly 64 Mi pixels and passes, while 8193 x 8192
    // is refused.
    if (width > limits.maxSide || height > limits.maxSide || width * height > limits.maxPixels) {
        return codecFailure("image too large " + size);
    }
    return {};
}

CodecStatus checkEncodeInput(std::span<const uint32_t> pixels, int32_t width, int32_t height) {
    CodecStatus size = checkImageSize(width, height, DecodeLimits{});
    // Only checked once the size passed, so both sides are positive and the size_t product is
    // exact.
    if (size.ok() && pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) {
        return codecFailure("pixel count does not match the size");
    }
    return size;
}

const ImageCodec* codecForExtension(std::string_view extension) {
    for (const ImageCodec* codec : {&bmpCodec(), &jpegCodec(), &tgaCodec(), &pngCodec()}) {
        if (codec->extension() == extension) {
            return codec;
        }
    }
    return nullptr;
}

CodecStatus decodeImage(std::span<const uint8_t> bytes, std::string_view extension,
                        const DecodeLimits& limits, DecodedImage& out) {
    out = {};
    // The first match decides: a file matching an earlier sniff never reaches a later codec, even
    // when its decode fails.
    for (const ImageCodec* codec : {&pngCodec(), &jpegCodec(), &bmpCodec(), &tgaCodec()}) {
        if (codec->sniff(bytes)) {
            return codec->decode(bytes, limits, out);
        }
    }
    // With no signature matched, a ".tga" name still runs the TGA decoder, so its reason names the
    // header fault instead of the generic refusal.
    if (extension == tgaCodec().extension()) {
        return tgaCodec().decode(bytes, limits, out);
    }
    return codecFailure("not a PNG, JPEG, BMP or TGA image");
}

}  // namespace kestrel
