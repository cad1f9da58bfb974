// Windows and OS/2 bitmaps: 1, 2, 4 and 8-bit palettes, 16 bits (555 or bit
// fields), 24 bits, 32 bits (plain or bit fields); rows bottom-up or, with a
// negative height, top-down, each padded to four bytes. Run-length encoded
// and embedded JPEG/PNG bitmaps are refused. Writes 24-bit bottom-up files.

#include <algorithm>
#include <array>
#include <bit>

#include "viewer/imaging/codecs/byte_io.h"
#include "viewer/imaging/codecs/image_codec.h"

namespace kestrel {
namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kCoreHeaderSize = 12;  // OS/2 1.x: 16-bit sizes, 3-byte palette entries
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kOs2HeaderSize = 64;  // OS/2 2.x: compression 3 and 4 mean other things

// Info headers: plain, V2, V3 (with masks), OS/2 2.x, V4, V5.
bool knownHeaderSize(uint32_t size) {
    switch (size) {
        case kCoreHeaderSize:
        case kInfoHeaderSize:
        case 52:
        case 56:
        case kOs2HeaderSize:
        case 108:
        case 124:
            return true;
        default:
            return false;
    }
}

enum Compression : uint32_t {
    kRgb = 0,
    kRle8 = 1,
    kRle4 = 2,
    kBitFields = 3,
    kJpeg = 4,
    kPng = 5,
    kAlphaBitFields = 6,
};

// One colour channel of a bit-field pixel, scaled to 0..255 with rounding.
// Works for any mask, also one wider than 8 bits or with gaps.
class Channel {
public:
    Channel() = default;
    explicit Channel(uint32_t mask)
        : mask_(mask),
          shift_(mask ? std::countr_zero(mask) : 0),
          max_(mask ? uint64_t{mask} >> shift_ : 0) {}

    uint32_t extract(uint32_t value) const {
        if (max_ == 0) {
            return 0;
        }
        uint64_t raw = (value & mask_) >> shift_;
        return static_cast<uint32_t>((raw * 255 + max_ / 2) / max_);
    }

private:
    uint32_t mask_ = 0;
    int shift_ = 0;
    uint64_t max_ = 0;
};

struct BmpHeader {
    int64_t width = 0;
    int64_t height = 0;  // rows; negative in the file for top-down
    bool topDown = false;
    uint32_t bitCount = 0;
    uint32_t compression = kRgb;
    uint32_t colorsUsed = 0;
    uint32_t dataOffset = 0;
    size_t paletteOffset = 0;
    size_t paletteEntrySize = 4;
    std::array<Channel, 3> channels;  // red, green, blue for 16 and 32 bits
};

CodecStatus truncated() {
    return codecFailure("truncated BMP data");
}

CodecStatus readHeader(std::span<const uint8_t> bytes, BmpHeader& h) {
    if (bytes.size() < kFileHeaderSize + 4) {
        return truncated();
    }
    h.dataOffset = readLe32(bytes, 10);
    uint32_t infoSize = readLe32(bytes, 14);
    if (!knownHeaderSize(infoSize)) {
        return codecFailure("unsupported BMP header size " + std::to_string(infoSize));
    }
    if (bytes.size() < kFileHeaderSize + infoSize) {
        return truncated();
    }
    h.paletteOffset = kFileHeaderSize + infoSize;
    if (infoSize == kCoreHeaderSize) {
        h.width = readLe16(bytes, 18);
        h.height = readLe16(bytes, 20);
        h.bitCount = readLe16(bytes, 24);
        h.paletteEntrySize = 3;
    } else {
        h.width = static_cast<int32_t>(readLe32(bytes, 18));
        h.height = static_cast<int32_t>(readLe32(bytes, 22));
        h.bitCount = readLe16(bytes, 28);
        h.compression = readLe32(bytes, 30);
        h.colorsUsed = readLe32(bytes, 46);
    }
    if (h.height < 0) {
        h.topDown = true;
        h.height = -h.height;
    }

    switch (h.compression) {
        case kRgb:
            break;
        case kBitFields:
        case kAlphaBitFields:
            if (infoSize == kOs2HeaderSize) {
                return codecFailure("compressed OS/2 BMP is not supported");
            }
            if (h.bitCount != 16 && h.bitCount != 32) {
                return codecFailure("BMP bit fields need 16 or 32 bits per pixel");
            }
            break;
        case kRle8:
        case kRle4:
            return codecFailure("run-length encoded BMP is not supported");
        case kJpeg:
        case kPng:
            return codecFailure("BMP with embedded JPEG or PNG data is not supported");
        default:
            return codecFailure("unsupported BMP compression " + std::to_string(h.compression));
    }
    switch (h.bitCount) {
        case 1:
        case 2:
        case 4:
        case 8:
        case 16:
        case 24:
        case 32:
            break;
        default:
            return codecFailure("unsupported BMP bit depth " + std::to_string(h.bitCount));
    }

    if (h.compression == kRgb) {
        if (h.bitCount == 16) {
            h.channels = {Channel(0x7C00), Channel(0x03E0), Channel(0x001F)};
        }
    } else {
        // The masks lie inside a V2 or later header, or just after a plain one.
        size_t masksAt = kFileHeaderSize + kInfoHeaderSize;
        if (infoSize == kInfoHeaderSize) {
            h.paletteOffset += h.compression == kAlphaBitFields ? 16 : 12;
        }
        if (bytes.size() < masksAt + 12) {
            return truncated();
        }
        h.channels = {Channel(readLe32(bytes, masksAt)), Channel(readLe32(bytes, masksAt + 4)),
                      Channel(readLe32(bytes, masksAt + 8))};
    }
    if (h.dataOffset < h.paletteOffset) {
        return codecFailure("BMP pixel data overlaps its header");
    }
    return {};
}

// Palette of 2^bitCount entries; entries the file does not hold stay black.
std::array<uint32_t, 256> readPalette(std::span<const uint8_t> bytes, const BmpHeader& h) {
    std::array<uint32_t, 256> palette{};
    size_t count = size_t{1} << h.bitCount;
    if (h.colorsUsed != 0 && h.colorsUsed < count) {
        count = h.colorsUsed;
    }
    size_t end = std::min<size_t>(h.dataOffset, bytes.size());
    size_t available = end > h.paletteOffset ? (end - h.paletteOffset) / h.paletteEntrySize : 0;
    count = std::min(count, available);
    for (size_t i = 0; i < count; ++i) {
        size_t at = h.paletteOffset + i * h.paletteEntrySize;
        palette[i] = pixelWord(bytes[at + 2], bytes[at + 1], bytes[at]);
    }
    return palette;
}

void decodeRow(const uint8_t* row, const BmpHeader& h, const std::array<uint32_t, 256>& palette,
               uint32_t* out) {
    auto width = static_cast<size_t>(h.width);
    switch (h.bitCount) {
        case 1:
        case 2:
        case 4:
        case 8: {
            unsigned bits = h.bitCount;
            unsigned perByte = 8 / bits;
            unsigned mask = (1u << bits) - 1;
            for (size_t x = 0; x < width; ++x) {
                unsigned shift = 8 - bits * (1 + static_cast<unsigned>(x % perByte));
                out[x] = palette[(row[x / perByte] >> shift) & mask];
            }
            break;
        }
        case 16:
            for (size_t x = 0; x < width; ++x) {
                uint32_t v = static_cast<uint32_t>(row[2 * x] | (row[2 * x + 1] << 8));
                out[x] = pixelWord(h.channels[0].extract(v), h.channels[1].extract(v),
                                   h.channels[2].extract(v));
            }
            break;
        case 24:
            for (size_t x = 0; x < width; ++x) {
                out[x] = pixelWord(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
            }
            break;
        case 32:
            if (h.compression == kRgb) {
                for (size_t x = 0; x < width; ++x) {
                    out[x] = pixelWord(row[4 * x + 2], row[4 * x + 1], row[4 * x]);
                }
            } else {
                for (size_t x = 0; x < width; ++x) {
                    const uint8_t* p = row + 4 * x;
                    uint32_t v = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                 (static_cast<uint32_t>(p[2]) << 16) |
                                 (static_cast<uint32_t>(p[3]) << 24);
                    out[x] = pixelWord(h.channels[0].extract(v), h.channels[1].extract(v),
                                       h.channels[2].extract(v));
                }
            }
            break;
        default:
            break;
    }
}

class BmpCodec final : public ImageCodec {
public:
    std::string_view extension() const override { return "bmp"; }

    bool sniff(std::span<const uint8_t> bytes) const override {
        return bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
    }

    CodecStatus decode(std::span<const uint8_t> bytes, const DecodeLimits& limits,
                       DecodedImage& out) const override {
        out = {};
        if (!sniff(bytes)) {
            return codecFailure("not a BMP image");
        }
        BmpHeader h;
        if (CodecStatus status = readHeader(bytes, h); !status.ok()) {
            return status;
        }
        if (CodecStatus status = checkImageSize(h.width, h.height, limits); !status.ok()) {
            return status;
        }
        int64_t stride = (h.width * h.bitCount + 31) / 32 * 4;
        if (int64_t{h.dataOffset} + stride * h.height > static_cast<int64_t>(bytes.size())) {
            return truncated();
        }

        std::array<uint32_t, 256> palette{};
        if (h.bitCount <= 8) {
            palette = readPalette(bytes, h);
        }
        DecodedImage image;
        image.width = static_cast<int32_t>(h.width);
        image.height = static_cast<int32_t>(h.height);
        image.pixels.resize(static_cast<size_t>(h.width * h.height));
        for (int64_t r = 0; r < h.height; ++r) {
            int64_t pictureRow = h.topDown ? r : h.height - 1 - r;
            decodeRow(bytes.data() + h.dataOffset + r * stride, h, palette,
                      image.pixels.data() + pictureRow * h.width);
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
        size_t stride = (w * 3 + 3) / 4 * 4;
        size_t dataOffset = kFileHeaderSize + kInfoHeaderSize;
        size_t fileSize = dataOffset + stride * h;
        if (fileSize > UINT32_MAX) {
            return codecFailure("image too large for BMP");
        }
        out.reserve(fileSize);
        out.push_back('B');
        out.push_back('M');
        appendLe32(out, static_cast<uint32_t>(fileSize));
        appendLe32(out, 0);  // reserved
        appendLe32(out, static_cast<uint32_t>(dataOffset));
        appendLe32(out, kInfoHeaderSize);
        appendLe32(out, static_cast<uint32_t>(width));
        appendLe32(out, static_cast<uint32_t>(height));  // positive: bottom row first
        appendLe16(out, 1);                              // planes
        appendLe16(out, 24);                             // bits per pixel
        appendLe32(out, kRgb);
        appendLe32(out, static_cast<uint32_t>(stride * h));
        appendLe32(out, 2835);  // 72 dots per inch, in dots per metre
        appendLe32(out, 2835);
        appendLe32(out, 0);  // colours used
        appendLe32(out, 0);  // important colours
        for (size_t r = h; r-- > 0;) {
            const uint32_t* row = pixels.data() + r * w;
            for (size_t x = 0; x < w; ++x) {
                out.push_back(blueOf(row[x]));
                out.push_back(greenOf(row[x]));
                out.push_back(redOf(row[x]));
            }
            out.resize(out.size() + (stride - w * 3), 0);
        }
        return {};
    }
};

}  // namespace

const ImageCodec& bmpCodec() {
    static const BmpCodec codec;
    return codec;
}

}  // namespace kestrel
