// Truevision TGA: colour-mapped (types 1 and 9), true-colour (2 and 10) and
// grey (3 and 11), plain or run-length encoded; 8, 15, 16, 24 and 32 bits;
// an image-ID field and a colour map are skipped or used; any of the four
// origins. Writes type 2, 24 bits, bottom-left origin, with a TGA 2.0 footer.

#include <optional>

#include "viewer/imaging/codecs/byte_io.h"
#include "viewer/imaging/codecs/image_codec.h"

namespace kestrel {
namespace {

constexpr size_t kHeaderSize = 18;
// Image types 9, 10 and 11 are types 1, 2 and 3 with this bit set. Masking the type with 7 yields
// Kind, and testing this bit yields runLength.
constexpr uint8_t kRunLengthBit = 8;    // image types 9, 10, 11
constexpr uint8_t kRightToLeft = 0x10;  // descriptor bit 4
constexpr uint8_t kTopToBottom = 0x20;  // descriptor bit 5
constexpr uint8_t kMaxRunLength = 128;  // pixels per packet

// Only values 1 to 3 are meaningful, because headerFault rejects every other image type before
// kind() is relied on.
enum class Kind { ColorMapped = 1, TrueColor = 2, Grey = 3 };

struct TgaHeader {
    uint8_t idLength = 0;
    uint8_t colorMapType = 0;
    uint8_t imageType = 0;
    uint16_t mapFirst = 0;
    uint16_t mapLength = 0;
    uint8_t mapEntryBits = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t pixelBits = 0;
    uint8_t descriptor = 0;

    Kind kind() const { return static_cast<Kind>(imageType & 7); }
    bool runLength() const { return (imageType & kRunLengthBit) != 0; }
};

// The caller must supply at least kHeaderSize bytes. Bytes 8 to 11, the x and y origin, are
// skipped.
TgaHeader parseHeader(std::span<const uint8_t> bytes) {
    TgaHeader h;
    h.idLength = bytes[0];
    h.colorMapType = bytes[1];
    h.imageType = bytes[2];
    h.mapFirst = readLe16(bytes, 3);
    h.mapLength = readLe16(bytes, 5);
    h.mapEntryBits = bytes[7];
    h.width = readLe16(bytes, 12);
    h.height = readLe16(bytes, 14);
    h.pixelBits = bytes[16];
    h.descriptor = bytes[17];
    return h;
}

bool colorBitsValid(uint8_t bits) {
    return bits == 15 || bits == 16 || bits == 24 || bits == 32;
}

// The checks every decode makes; `strict` adds those that tell a TGA file
// from other bytes when no file name says what it is.
std::optional<std::string> headerFault(const TgaHeader& h, bool strict) {
    // Any type outside 1, 2, 3, 9, 10 and 11 fails here.
    if (h.colorMapType > 1) {
        return "unknown colour map type " + std::to_string(h.colorMapType);
    }
    switch (h.imageType) {
        case 1:
        case 9:
            if (h.colorMapType != 1 || h.mapLength == 0) {
                return std::string("colour-mapped image without a colour map");
            }
            if (h.pixelBits != 8 && h.pixelBits != 16) {
                return "unsupported colour index size " + std::to_string(h.pixelBits);
            }
            break;
        case 2:
        case 10:
            if (!colorBitsValid(h.pixelBits)) {
                return "unsupported pixel size " + std::to_string(h.pixelBits);
            }
            break;
        case 3:
        case 11:
            if (h.pixelBits != 8 && h.pixelBits != 16) {
                return "unsupported grey pixel size " + std::to_string(h.pixelBits);
            }
            break;
        default:
            return "unsupported image type " + std::to_string(h.imageType);
    }
    // A colour map must have a supported entry size even when the image is true-colour or grey and
    // will ignore the map.
    if (h.colorMapType == 1 && !colorBitsValid(h.mapEntryBits)) {
        return "unsupported colour map entry size " + std::to_string(h.mapEntryBits);
    }
    // None of these checks is needed to decode, so decode skips them. sniff uses them to reject
    // headers that arbitrary bytes would rarely satisfy.
    if (strict) {
        bool noMapFields = h.mapFirst == 0 && h.mapLength == 0 && h.mapEntryBits == 0;
        if (h.colorMapType == 0 && !noMapFields) {
            return std::string("colour map fields without a colour map");
        }
        // Bits 6 and 7 must be clear, and the alpha-bit count in the low nibble must be 8 or less.
        if ((h.descriptor & 0xC0) != 0 || (h.descriptor & 0x0F) > 8) {
            return std::string("invalid image descriptor");
        }
        if (h.width == 0 || h.height == 0) {
            return std::string("empty image");
        }
    }
    return std::nullopt;
}

// Maps 0 to 31 onto 0 to 255, rounding to the nearest value: 31 gives 7920 / 31 = 255, 16 gives
// 4095 / 31 = 132, and 1 gives 270 / 31 = 8.
uint32_t scale5(uint32_t value) {
    return (value * 255 + 15) / 31;
}

// One stored colour (pixel or colour-map entry) of 15, 16, 24 or 32 bits.
uint32_t colorWord(const uint8_t* p, unsigned bits) {
    // 15- and 16-bit colours are little-endian, with red in bits 10 to 14, green in bits 5 to 9
    // and blue in bits 0 to 4; the top bit is ignored. Wider colours are stored blue, green, red,
    // and a fourth byte is ignored.
    if (bits <= 16) {
        uint32_t v = static_cast<uint32_t>(p[0] | (p[1] << 8));
        return pixelWord(scale5((v >> 10) & 31), scale5((v >> 5) & 31), scale5(v & 31));
    }
    return pixelWord(p[2], p[1], p[0]);
}

class PixelReader {
public:
    // A pixel's byte count rounds up, so 15 bits take 2 bytes. The header and map are held by
    // reference and must outlive the reader.
    PixelReader(const TgaHeader& h, const std::vector<uint32_t>& map)
        : h_(h), map_(map), bytesPerPixel_((h.pixelBits + 7u) / 8u) {}

    unsigned bytesPerPixel() const { return bytesPerPixel_; }

    // The word of one stored pixel; nothing for an index outside the map.
    std::optional<uint32_t> read(const uint8_t* p) const {
        switch (h_.kind()) {
            case Kind::ColorMapped: {
                uint32_t index =
                    bytesPerPixel_ == 1 ? p[0] : static_cast<uint32_t>(p[0] | (p[1] << 8));
                // The second test subtracts only after the first has ruled out an index below
                // mapFirst, so it cannot wrap. With mapFirst 16 and 32 entries, index 47 reads
                // entry 31 and index 48 fails.
                if (index < h_.mapFirst || index - h_.mapFirst >= map_.size()) {
                    return std::nullopt;
                }
                return map_[index - h_.mapFirst];
            }
            case Kind::TrueColor:
                return colorWord(p, h_.pixelBits);
            case Kind::Grey:
                return pixelWord(p[0], p[0], p[0]);  // a second byte is alpha
        }
        return std::nullopt;
    }

private:
    const TgaHeader& h_;
    const std::vector<uint32_t>& map_;
    unsigned bytesPerPixel_;
};

// Places the n-th stored pixel according to the image's origin.
class PixelPlacer {
public:
    // The placer holds pixels by reference, and the caller must size it to width times height
    // before calling put.
    PixelPlacer(const TgaHeader& h, std::vector<uint32_t>& pixels)
        : pixels_(pixels),
          width_(h.width),
          height_(h.height),
          topDown_((h.descriptor & kTopToBottom) != 0),
          rightToLeft_((h.descriptor & kRightToLeft) != 0) {}

    // The n-th stored pixel is row n / width, column n % width, flipped by the origin bits. With
    // width 4, height 3 and a bottom-left origin, n = 5 lands at x 1, y 1. If the right-to-left
    // bit is also set, it lands at x 2, y 1.
    void put(size_t n, uint32_t word) {
        size_t row = n / width_;
        size_t column = n % width_;
        size_t y = topDown_ ? row : height_ - 1 - row;
        size_t x = rightToLeft_ ? width_ - 1 - column : column;
        pixels_[y * width_ + x] = word;
    }

private:
    std::vector<uint32_t>& pixels_;
    size_t width_;
    size_t height_;
    bool topDown_;
    bool rightToLeft_;
};

CodecStatus truncated() {
    return codecFailure("truncated TGA data");
}
CodecStatus badIndex() {
    return codecFailure("TGA colour index outside the colour map");
}

class TgaCodec final : public ImageCodec {
public:
    std::string_view extension() const override { return "tga"; }

    bool sniff(std::span<const uint8_t> bytes) const override {
        // The strict header test keeps bytes that merely begin with plausible values from being
        // taken for a TGA file.
        return bytes.size() >= kHeaderSize && !headerFault(parseHeader(bytes), true);
    }

    CodecStatus decode(std::span<const uint8_t> bytes, const DecodeLimits& limits,
                       DecodedImage& out) const override {
        out = {};
        if (bytes.size() < kHeaderSize) {
            return truncated();
        }
        TgaHeader h = parseHeader(bytes);
        // A decode knows its format already, so only the lenient checks apply.
        if (auto fault = headerFault(h, false)) {
            return codecFailure("not a TGA image: " + *fault);
        }
        if (CodecStatus status = checkImageSize(h.width, h.height, limits); !status.ok()) {
            return status;
        }

        // The image-ID field comes first and is skipped. Its length may run past the data, which
        // the checks below catch.
        size_t at = kHeaderSize + h.idLength;
        std::vector<uint32_t> map;
        if (h.colorMapType == 1) {
            size_t entryBytes = (h.mapEntryBits + 7u) / 8u;
            // All sizes come from 16-bit fields, so this product cannot overflow size_t.
            if (bytes.size() < at + size_t{h.mapLength} * entryBytes) {
                return truncated();
            }
            map.resize(h.mapLength);
            for (size_t i = 0; i < map.size(); ++i, at += entryBytes) {
                map[i] = colorWord(bytes.data() + at, h.mapEntryBits);
            }
        } else if (bytes.size() < at) {
            return truncated();
        }

        PixelReader reader(h, map);
        size_t bpp = reader.bytesPerPixel();
        size_t count = size_t{h.width} * h.height;
        // Both branches above ensure at is at most the size, so the subtraction cannot wrap.
        size_t remaining = bytes.size() - at;
        // Plain data holds every pixel; a run-length packet at most 128.
        size_t leastBytes =
            h.runLength() ? (count + kMaxRunLength - 1) / kMaxRunLength * (1 + bpp) : count * bpp;
        // Without this check, a few bytes claiming a 65535 x 65535 image would allocate its pixels
        // before failing. For example, 300 pixels at 3 bytes need 900 plain bytes, or at least 3
        // run-length packets of 4 bytes, which is 12 bytes.
        if (remaining < leastBytes) {
            return truncated();
        }

        DecodedImage image;
        image.width = h.width;
        image.height = h.height;
        image.pixels.resize(count);
        PixelPlacer placer(h, image.pixels);
        const uint8_t* data = bytes.data();
        if (!h.runLength()) {
            // The leastBytes check already proves that every plain pixel lies inside the data.
            for (size_t n = 0; n < count; ++n, at += bpp) {
                auto word = reader.read(data + at);
                if (!word) {
                    return badIndex();
                }
                placer.put(n, *word);
            }
        } else {
            // Packets may run across rows; one that runs past the last pixel
            // is cut short.
            size_t n = 0;
            while (n < count) {
                if (at >= bytes.size()) {
                    return truncated();
                }
                uint8_t packet = data[at++];
                // The low seven bits hold the run length minus one; the high bit marks a repeated
                // pixel. For example, 0x85 repeats one pixel 6 times, and 0x05 is followed by 6
                // pixels.
                size_t run = (packet & 0x7Fu) + 1u;
                size_t used = std::min(run, count - n);
                bool repeated = (packet & 0x80u) != 0;
                // A repeated packet stores its pixel once, while a raw packet stores every pixel.
                size_t packetBytes = repeated ? bpp : run * bpp;
                if (bytes.size() - at < packetBytes) {
                    return truncated();
                }
                for (size_t i = 0; i < used; ++i) {
                    auto word = reader.read(data + at + (repeated ? 0 : i * bpp));
                    if (!word) {
                        return badIndex();
                    }
                    placer.put(n + i, *word);
                }
                // at skips the whole packet even when only part of it was used.
                n += used;
                at += packetBytes;
            }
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
        auto w = static_cast<size_t>(width);
        auto h = static_cast<size_t>(height);
        // The 26 extra bytes are the footer: two 4-byte offsets plus the 18-byte signature.
        out.reserve(kHeaderSize + w * h * 3 + 26);
        out.push_back(0);               // no image ID
        out.push_back(0);               // no colour map
        out.push_back(2);               // uncompressed true colour
        // The colour map first entry, length and entry size are written as five zero bytes.
        out.resize(out.size() + 5, 0);  // colour map specification
        appendLe16(out, 0);             // x origin
        appendLe16(out, 0);             // y origin
        appendLe16(out, static_cast<uint32_t>(width));
        appendLe16(out, static_cast<uint32_t>(height));
        out.push_back(24);
        out.push_back(0);  // bottom-left origin, no alpha bits
        // With a bottom-left origin, rows are written from the last to the first.
        for (size_t r = h; r-- > 0;) {
            const uint32_t* row = pixels.data() + r * w;
            for (size_t x = 0; x < w; ++x) {
                // Each pixel is stored blue, green, red.
                out.push_back(blueOf(row[x]));
                out.push_back(greenOf(row[x]));
                out.push_back(redOf(row[x]));
            }
        }
        // TGA 2.0 footer: no extension area, no developer directory.
        appendLe32(out, 0);
        appendLe32(out, 0);
        // The string_view excludes the literal's terminator, so the zero byte after the loop
        // supplies it.
        for (char c : std::string_view("TRUEVISION-XFILE.")) {
            out.push_back(static_cast<uint8_t>(c));
        }
        out.push_back(0);
        return {};
    }
};

}  // namespace

// The function-local static creates the codec once, on first use.
const ImageCodec& tgaCodec() {
    static const TgaCodec codec;
    return codec;
}

}  // namespace kestrel
