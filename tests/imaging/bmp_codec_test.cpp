#include <gtest/gtest.h>

#include <climits>

#include "tests/imaging/imaging_test_support.h"
#include "viewer/imaging/codecs/byte_io.h"
#include "viewer/imaging/codecs/image_codec.h"

namespace kestrel {
namespace {

using test::decodeFailure;
using test::decodeOk;

// 3 x 2, 24 bits, written by hand from the format's description. Top row:
// red, green, blue; bottom row: white, black, (0x12, 0x34, 0x56). Rows of
// 9 bytes are padded to 12 and stored bottom row first.
const std::vector<uint8_t> kBmp3x2 = {
    'B',  'M',  78,   0, 0,    0,                                // file size
    0,    0,    0,    0,                                         // reserved
    54,   0,    0,    0,                                         // pixel data offset
    40,   0,    0,    0,                                         // info header size
    3,    0,    0,    0,                                         // width
    2,    0,    0,    0,                                         // height (bottom-up)
    1,    0,    24,   0,                                         // planes, bits per pixel
    0,    0,    0,    0,                                         // no compression
    24,   0,    0,    0,                                         // image size
    0x13, 0x0B, 0,    0, 0x13, 0x0B, 0,    0,                    // 2835 pixels per metre
    0,    0,    0,    0, 0,    0,    0,    0,                    // colours used, important
    0xFF, 0xFF, 0xFF, 0, 0,    0,    0x56, 0x34, 0x12, 0, 0, 0,  // bottom row
    0,    0,    0xFF, 0, 0xFF, 0,    0xFF, 0,    0,    0, 0, 0,  // top row
};
const std::vector<uint32_t> kPicture3x2 = {0x0000FF, 0x00FF00, 0xFF0000,
                                           0xFFFFFF, 0x000000, 0x563412};

TEST(BmpCodec, DecodesAndWritesTheHandWrittenFile) {
    DecodedImage image = decodeOk(kBmp3x2);
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.height, 2);
    EXPECT_EQ(image.pixels, kPicture3x2);

    std::vector<uint8_t> written;
    ASSERT_TRUE(bmpCodec().encode(kPicture3x2, 3, 2, written).ok());
    EXPECT_EQ(written, kBmp3x2);
}

// A file from its parts, with a 40-byte info header (or the 12-byte OS/2 one).
struct BmpParts {
    int32_t width = 1;
    int32_t height = 1;
    uint16_t bits = 24;
    uint32_t compression = 0;
    uint32_t colorsUsed = 0;
    std::vector<uint8_t> masks = {};    // after the info header
    std::vector<uint8_t> palette = {};  // stored entries
    std::vector<uint8_t> data = {};     // pixel rows as stored
    bool os2 = false;
};

std::vector<uint8_t> bmpFile(const BmpParts& p) {
    uint32_t infoSize = p.os2 ? 12 : 40;
    auto offset = static_cast<uint32_t>(14 + infoSize + p.masks.size() + p.palette.size());
    std::vector<uint8_t> out = {'B', 'M'};
    appendLe32(out, static_cast<uint32_t>(offset + p.data.size()));
    appendLe32(out, 0);
    appendLe32(out, offset);
    appendLe32(out, infoSize);
    if (p.os2) {
        appendLe16(out, static_cast<uint32_t>(p.width));
        appendLe16(out, static_cast<uint32_t>(p.height));
        appendLe16(out, 1);
        appendLe16(out, p.bits);
    } else {
        appendLe32(out, static_cast<uint32_t>(p.width));
        appendLe32(out, static_cast<uint32_t>(p.height));
        appendLe16(out, 1);
        appendLe16(out, p.bits);
        appendLe32(out, p.compression);
        appendLe32(out, static_cast<uint32_t>(p.data.size()));
        appendLe32(out, 0);
        appendLe32(out, 0);
        appendLe32(out, p.colorsUsed);
        appendLe32(out, 0);
    }
    out.insert(out.end(), p.masks.begin(), p.masks.end());
    out.insert(out.end(), p.palette.begin(), p.palette.end());
    out.insert(out.end(), p.data.begin(), p.data.end());
    return out;
}

std::vector<uint8_t> masks(std::initializer_list<uint32_t> values) {
    std::vector<uint8_t> out;
    for (uint32_t v : values) {
        appendLe32(out, v);
    }
    return out;
}

struct DecodeCase {
    const char* name;
    BmpParts parts;
    std::vector<uint32_t> expected;  // one row unless the case says otherwise
};

// Palette entries are stored blue, green, red, reserved.
const std::vector<uint8_t> kPalette = {0x10, 0x20, 0x30, 0,    0x40, 0x50,
                                       0x60, 0,    0x70, 0x80, 0x90, 0};
constexpr uint32_t kEntry0 = 0x102030, kEntry1 = 0x405060, kEntry2 = 0x708090;

TEST(BmpCodec, DecodesEveryDepthItReads) {
    const DecodeCase cases[] = {
        {"1-bit, bits from the top, row padded",
         {.width = 10,
          .bits = 1,
          .palette = {kPalette.begin(), kPalette.begin() + 8},
          .data = {0xB1, 0x80, 0, 0}},
         {kEntry1, kEntry0, kEntry1, kEntry1, kEntry0, kEntry0, kEntry0, kEntry1, kEntry1,
          kEntry0}},
        {"4-bit, index past the used colours is black",
         {.width = 3, .bits = 4, .colorsUsed = 3, .palette = kPalette, .data = {0x2F, 0x10, 0, 0}},
         {kEntry2, 0, kEntry1}},
        {"8-bit",
         {.width = 2,
          .bits = 8,
          .colorsUsed = 2,
          .palette = {kPalette.begin(), kPalette.begin() + 8},
          .data = {1, 0, 0, 0}},
         {kEntry1, kEntry0}},
        {"OS/2 core header with 3-byte palette entries",
         {.width = 2,
          .bits = 8,
          .palette = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60},
          .data = {1, 0, 0, 0},
          .os2 = true},
         {kEntry1, kEntry0}},
        {"16-bit 5-5-5",
         {.width = 4, .bits = 16, .data = {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0x10, 0x42}},
         {0x0000FF, 0x00FF00, 0xFF0000, 0x848484}},
        {"16-bit 5-6-5 bit fields",
         {.width = 2,
          .bits = 16,
          .compression = 3,
          .masks = masks({0xF800, 0x07E0, 0x001F}),
          .data = {0xE0, 0x07, 0x00, 0x04}},
         {0x00FF00, 0x008200}},
        {"32-bit, fourth byte ignored",
         {.width = 1, .bits = 32, .data = {0x56, 0x34, 0x12, 0x80}},
         {0x563412}},
        {"32-bit bit fields in R, G, B, A order",
         {.width = 1,
          .bits = 32,
          .compression = 3,
          .masks = masks({0xFF000000, 0x00FF0000, 0x0000FF00}),
          .data = {0x01, 0x56, 0x34, 0x12}},
         {0x563412}},
        {"bottom-up rows",
         {.width = 1, .height = 2, .data = {1, 2, 3, 0, 4, 5, 6, 0}},
         {0x040506, 0x010203}},
        {"top-down rows",
         {.width = 1, .height = -2, .data = {1, 2, 3, 0, 4, 5, 6, 0}},
         {0x010203, 0x040506}},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        DecodedImage image = decodeOk(bmpFile(c.parts));
        EXPECT_EQ(image.width, c.parts.width);
        EXPECT_EQ(image.height, std::abs(c.parts.height));
        EXPECT_EQ(image.pixels, c.expected);
    }
}

TEST(BmpCodec, WidthNotAMultipleOfFourKeepsItsRowsApart) {
    // 5 pixels of 3 bytes leave one byte of padding per row; a reader that
    // ignored it would shear the second row.
    auto picture = test::gradientPicture(5, 3);
    std::vector<uint8_t> file;
    ASSERT_TRUE(bmpCodec().encode(picture, 5, 3, file).ok());
    EXPECT_EQ(file.size(), 54u + 16u * 3u);
    EXPECT_EQ(decodeOk(file).pixels, picture);
}

TEST(BmpCodec, RefusesWhatItCannotOrMustNotRead) {
    std::vector<uint8_t> unknownHeader = kBmp3x2;
    unknownHeader[14] = 20;
    std::vector<uint8_t> farOffset = kBmp3x2;
    farOffset[11] = 0x10;  // pixel data said to start past the end

    struct Refusal {
        const char* name;
        std::vector<uint8_t> bytes;
        std::string reason;
    };
    const Refusal cases[] = {
        {"run-length encoded", bmpFile({.bits = 8, .compression = 1, .data = {1, 1, 0, 1}}),
         "run-length encoded BMP is not supported"},
        {"bit fields at 24 bits", bmpFile({.compression = 3, .masks = masks({1, 2, 4})}),
         "BMP bit fields need 16 or 32 bits per pixel"},
        {"odd depth", bmpFile({.bits = 7, .data = {0, 0, 0, 0}}), "unsupported BMP bit depth 7"},
        {"unknown header size", unknownHeader, "unsupported BMP header size 20"},
        {"too large", bmpFile({.width = 40000, .height = 40000}),
         "image too large (40000 x 40000)"},
        {"too many pixels", bmpFile({.width = 30000, .height = -30000}),
         "image too large (30000 x 30000)"},
        {"height of INT32_MIN", bmpFile({.width = 1, .height = INT32_MIN}),
         "image too large (1 x 2147483648)"},
        {"no width", bmpFile({.width = 0}), "invalid image size (0 x 1)"},
        {"large but nearly empty", bmpFile({.width = 8192, .height = 8192, .data = {1, 2, 3}}),
         "truncated BMP data"},
        {"pixel data past the end", farOffset, "truncated BMP data"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeFailure(c.bytes), c.reason);
    }
}

}  // namespace
}  // namespace kestrel
