// Windows and OS/2 bitmaps: 1, 2, 4 and 8-bit palettes, 16 bits (555 or bit
// fields), 24 bits, 32 bits (plain or bit fields); rows bottom-up or, with a
// negative height, top-down, each padded to four bytes; 8 and 4-bit palettes
// also run-length encoded (bottom-up only, as the format defines them).
// Embedded JPEG/PNG bitmaps are refused. Writes 24-bit bottom-up files.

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

    bool runLength() const { return compression == kRle8 || compression == kRle4; }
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
            if (h.bitCount != (h.compression == kRle8 ? 8u : 4u)) {
                return codecFailure("BMP run-length compression " + std::to_string(h.compression) +
                                    " needs " + (h.compression == kRle8 ? "8" : "4") +
                                    " bits per pixel");
            }
            if (h.topDown) {
                return codecFailure("run-length encoded BMP must be stored bottom-up");
            }
            break;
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

    if (h.compression == kRgb || h.runLength()) {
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

// Run-length encoded indices, bottom row first, read as pairs of bytes: a
// count above zero and an index repeat that index (at 4 bits, two indices
// alternate, high nibble first); a zero count is an escape whose second byte
// says 0: end of row, 1: end of picture, 2: move right and up by the next two
// bytes, 3 or more: that many indices stored as they are, padded to a 16-bit
// word. The picture starts filled with palette entry 0, so pixels the data
// never reaches (skipped by a move, an early end of row or picture, or data
// that stops short) stay at that colour, as other readers leave them.
// Indices past the row's end are dropped, never carried into the next row:
// 4-bit writers round odd widths up to a whole pair and the common readers
// clip such runs rather than refuse the file. Data past the top row is
// ignored. Only data that stops before one whole command is refused.
class RunLengthDecoder {
public:
    RunLengthDecoder(std::span<const uint8_t> data, const BmpHeader& h,
                     const std::array<uint32_t, 256>& palette, DecodedImage& image)
        : data_(data),
          fourBits_(h.compression == kRle4),
          palette_(palette),
          image_(image),
          width_(image.width),
          height_(image.height) {}

    CodecStatus decode() {
        std::fill(image_.pixels.begin(), image_.pixels.end(), palette_[0]);
        bool anyCommand = false;
        uint8_t count = 0;
        uint8_t value = 0;
        while (y_ < height_ && next(count) && next(value)) {
            anyCommand = true;
            if (count > 0) {
                for (unsigned i = 0; i < count; ++i) {
                    put(fourBits_ ? nibble(value, i) : value);
                }
                continue;
            }
            if (value == kEndOfPicture) {
                break;
            }
            if (value == kEndOfRow) {
                x_ = 0;
                ++y_;
            } else if (value == kMove) {
                uint8_t right = 0;
                uint8_t up = 0;
                if (!next(right) || !next(up)) {
                    break;
                }
                x_ += right;
                y_ += up;
            } else if (!readAbsolute(value)) {
                break;
            }
        }
        if (!anyCommand) {
            return codecFailure("truncated BMP data");
        }
        return {};
    }

private:
    static constexpr uint8_t kEndOfRow = 0;
    static constexpr uint8_t kEndOfPicture = 1;
    static constexpr uint8_t kMove = 2;

    static uint8_t nibble(uint8_t pair, unsigned i) {
        return i % 2 == 0 ? static_cast<uint8_t>(pair >> 4) : static_cast<uint8_t>(pair & 0x0F);
    }

    bool next(uint8_t& value) {
        if (at_ >= data_.size()) {
            return false;
        }
        value = data_[at_++];
        return true;
    }

    // Writes at the current position unless it lies past the row's end.
    void put(uint8_t index) {
        if (x_ < width_) {
            image_.pixels[static_cast<size_t>((height_ - 1 - y_) * width_ + x_)] = palette_[index];
        }
        ++x_;
    }

    // False when the data stops inside the run; the indices present are kept.
    bool readAbsolute(unsigned count) {
        unsigned bytes = fourBits_ ? (count + 1) / 2 : count;
        for (unsigned b = 0; b < bytes; ++b) {
            uint8_t stored = 0;
            if (!next(stored)) {
                return false;
            }
            if (!fourBits_) {
                put(stored);
                continue;
            }
            put(nibble(stored, 0));
            if (2 * b + 1 < count) {
                put(nibble(stored, 1));
            }
        }
        if (bytes % 2 != 0) {
            ++at_;  // the word padding; past the end it simply ends the data
        }
        return true;
    }

    std::span<const uint8_t> data_;
    size_t at_ = 0;
    bool fourBits_;
    const std::array<uint32_t, 256>& palette_;
    DecodedImage& image_;
    int64_t width_;
    int64_t height_;
    int64_t x_ = 0;
    int64_t y_ = 0;  // rows counted from the bottom
};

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
        int64_t leastBytes = h.runLength() ? 1 : stride * h.height;
        if (int64_t{h.dataOffset} + leastBytes > static_cast<int64_t>(bytes.size())) {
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
        if (h.runLength()) {
            RunLengthDecoder decoder(bytes.subspan(h.dataOffset), h, palette, image);
            if (CodecStatus status = decoder.decode(); !status.ok()) {
                return status;
            }
            out = std::move(image);
            return {};
        }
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
