/*
 * Tests the BMP codec against byte layouts built by hand. One complete 3 x 2 file is checked in
 * both directions, and table cases built by bmpFile from BmpParts cover each depth, the OS/2,
 * 40-byte, V4 and V5 headers, bit-field masks and run-length data. Decoding cases go through
 * decodeOk and compare width, height and pixels, listed top row first; the refusal cases go
 * through decodeFailure and compare the exact reason text. Pixel words hold red in the low byte,
 * then green, then blue.
 */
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
// Stored bytes are blue, green, red, so the stored 0x56, 0x34, 0x12 becomes 0x563412, and stored
// red (0, 0, 0xFF) becomes 0x0000FF.
const std::vector<uint32_t> kPicture3x2 = {0x0000FF, 0x00FF00, 0xFF0000,
                                           0xFFFFFF, 0x000000, 0x563412};

// The encoder has to rebuild all 78 bytes (14 + 40 + 2 rows of 12), including the 2835 pixels per
// metre and the row padding, so any change to the header it writes fails here.
TEST(BmpCodec, DecodesAndWritesTheHandWrittenFile) {
    DecodedImage image = decodeOk(kBmp3x2);
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.height, 2);
    EXPECT_EQ(image.pixels, kPicture3x2);

    std::vector<uint8_t> written;
    ASSERT_TRUE(bmpCodec().encode(kPicture3x2, 3, 2, written).ok());
    EXPECT_EQ(written, kBmp3x2);
}

// bmpFile writes these as the info size and zero-fills everything past the 40 standard bytes and
// the masks.
constexpr uint32_t kV4HeaderSize = 108;
constexpr uint32_t kV5HeaderSize = 124;

// A file from its parts, with a 40-byte info header (or the 12-byte OS/2 one,
// or a V4 or V5 one, which hold the masks inside and zeros after them).
struct BmpParts {
    int32_t width = 1;
    // A negative height marks top-down rows; bmpFile writes the field as its two's-complement bit
    // pattern.
    int32_t height = 1;
    uint16_t bits = 24;
    uint32_t compression = 0;
    uint32_t colorsUsed = 0;
    // Written right after the 40 standard bytes in every case, which for V4 and V5 falls inside
    // the header.
    std::vector<uint8_t> masks = {};    // after the 40 bytes of a plain info header
    // Raw bytes, four per entry or three for OS/2; nothing counts the entries, so colorsUsed stays
    // as given.
    std::vector<uint8_t> palette = {};  // stored entries
    // Written as they are, with no padding added, so each case supplies rows that are already
    // padded to 4 bytes.
    std::vector<uint8_t> data = {};     // pixel rows as stored
    bool os2 = false;
    // Not used when os2 is set, since that header is always 12 bytes.
    uint32_t headerSize = 40;  // 108 or 124 for V4 and V5
};

std::vector<uint8_t> bmpFile(const BmpParts& p) {
    // With defaults the offset is 14 + 40 = 54; a V5 header with the 12-byte kPalette gives 14 +
    // 124 + 12 = 150, with the masks counted inside the 124.
    uint32_t infoSize = p.os2 ? 12 : p.headerSize;
    size_t masksAfterHeader = infoSize == 40 ? p.masks.size() : 0;
    auto offset = static_cast<uint32_t>(14 + infoSize + masksAfterHeader + p.palette.size());
    std::vector<uint8_t> out = {'B', 'M'};
    appendLe32(out, static_cast<uint32_t>(offset + p.data.size()));
    appendLe32(out, 0);
    appendLe32(out, offset);
    appendLe32(out, infoSize);
    if (p.os2) {
        // The core header holds 16-bit sizes, so only widths and heights that fit 16 bits come
        // through unchanged.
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
        // The image-size field is the length of the data given, not one worked out from the width.
        appendLe32(out, static_cast<uint32_t>(p.data.size()));
        appendLe32(out, 0);
        appendLe32(out, 0);
        appendLe32(out, p.colorsUsed);
        appendLe32(out, 0);
    }
    out.insert(out.end(), p.masks.begin(), p.masks.end());
    // Pads from the end of the masks to the full header size; four masks end at byte 70, well
    // inside the 122 bytes of a V4 file.
    if (infoSize > 40) {
        out.resize(14 + infoSize, 0);  // colour space, end points, gamma, intent, profile
    }
    out.insert(out.end(), p.palette.begin(), p.palette.end());
    out.insert(out.end(), p.data.begin(), p.data.end());
    return out;
}

// Each mask becomes four little-endian bytes, so 0xF800 is written as 00 F8 00 00.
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
// Entry 0 is stored 0x10, 0x20, 0x30 (blue, green, red), which gives the word 0x102030.
constexpr uint32_t kEntry0 = 0x102030, kEntry1 = 0x405060, kEntry2 = 0x708090;

TEST(BmpCodec, DecodesEveryDepthItReads) {
    // For the 1-bit case, 0xB1 0x80 are the bits 1011 0001 1, giving entries 1 0 1 1 0 0 0 1 1 0;
    // in the 4-bit case, 0x2F 0x10 give indices 2, 15 and 1, and 15 is not below colorsUsed 3, so
    // it is black. The 5-5-5 value 0x4210 has 16 in each channel, which widens to 0x84; the 5-6-5
    // value 0x0400 has green 32, which widens to 0x82.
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
        // A top-down file has a negative height, but the decoded height is its absolute value.
        EXPECT_EQ(image.height, std::abs(c.parts.height));
        EXPECT_EQ(image.pixels, c.expected);
    }
}

TEST(BmpCodec, V4AndV5HeadersHoldTheMasksInsideAndThePaletteAfter) {
    // Masks in an unusual order, so that masks read from anywhere else, or
    // the standard ones assumed, give other colours.
    const std::vector<uint8_t> shuffled = masks({0x0000FF00, 0xFF000000, 0x00FF0000, 0x000000FF});
    // The usual masks with alpha in the top byte, so the 0xFF alpha in the data must be dropped
    // from the pixel.
    const std::vector<uint8_t> standard = masks({0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000});
    const DecodeCase cases[] = {
        {"V4 24-bit",
         {.width = 2, .bits = 24, .data = {1, 2, 3, 4, 5, 6, 0, 0}, .headerSize = kV4HeaderSize},
         {0x010203, 0x040506}},
        {"V5 24-bit, two rows bottom-up",
         {.width = 1, .height = 2, .data = {1, 2, 3, 0, 4, 5, 6, 0}, .headerSize = kV5HeaderSize},
         {0x040506, 0x010203}},
        {"V4 32-bit plain, masks present but not used",
         {.width = 1,
          .bits = 32,
          .masks = shuffled,
          .data = {0x56, 0x34, 0x12, 0xFF},
          .headerSize = kV4HeaderSize},
         {0x563412}},
        {"V4 32-bit bit fields",
         {.width = 1,
          .bits = 32,
          .compression = 3,
          .masks = shuffled,
          .data = {0x80, 0x12, 0x34, 0x56},
          .headerSize = kV4HeaderSize},
         {0x345612}},
        {"V5 32-bit bit fields with alpha, as GIMP writes them",
         {.width = 2,
          .bits = 32,
          .compression = 3,
          .masks = standard,
          .data = {0x30, 0x20, 0x10, 0x00, 0x60, 0x50, 0x40, 0xFF},
          .headerSize = kV5HeaderSize},
         {0x302010, 0x605040}},
        {"V5 32-bit bit fields, shuffled",
         {.width = 1,
          .bits = 32,
          .compression = 3,
          .masks = shuffled,
          .data = {0x00, 0xAA, 0xBB, 0xCC},
          .headerSize = kV5HeaderSize},
         {0xBBCCAA}},
        {"V5 16-bit 5-6-5 bit fields",
         {.width = 2,
          .bits = 16,
          .compression = 3,
          .masks = masks({0xF800, 0x07E0, 0x001F, 0}),
          .data = {0x1F, 0x00, 0x00, 0xF8},
          .headerSize = kV5HeaderSize},
         {0xFF0000, 0x0000FF}},
        {"V5 8-bit palette after the header",
         {.width = 3,
          .bits = 8,
          .palette = kPalette,
          .data = {2, 0, 1, 0},
          .headerSize = kV5HeaderSize},
         {kEntry2, kEntry0, kEntry1}},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        DecodedImage image = decodeOk(bmpFile(c.parts));
        EXPECT_EQ(image.width, c.parts.width);
        // Every height in this table is positive, so no absolute value is needed.
        EXPECT_EQ(image.height, c.parts.height);
        EXPECT_EQ(image.pixels, c.expected);
    }
}

// Run-length files: 8-bit (compression 1) or 4-bit (compression 2) indices
// into kPalette, whose entry 0 is not black so that untouched pixels show.
struct RunLengthCase {
    const char* name;
    struct {
        int32_t width;
        int32_t height;
        uint16_t bits;
    } shape;
    std::vector<uint8_t> data;
    std::vector<uint32_t> expected;  // rows top first
};

// In the first case, 3 1 paints the bottom row with entry 1, 0 0 ends the row, 1 2 and 2 0 fill
// the top row, and 0 1 ends the picture. In the move case, 0 2 1 1 jumps from x 1 of the bottom
// row to x 2 of the middle row.
TEST(BmpCodec, DecodesRunLengthData) {
    constexpr uint32_t E0 = kEntry0, E1 = kEntry1, E2 = kEntry2;
    const RunLengthCase cases[] = {
        {"runs, end of row, end of picture",
         {3, 2, 8},
         {3, 1, 0, 0, 1, 2, 2, 0, 0, 1},
         {E2, E0, E0, E1, E1, E1}},
        {"absolute run padded to a word",
         {4, 1, 8},
         {0, 3, 2, 1, 2, 0, 1, 1, 0, 1},
         {E2, E1, E2, E1}},
        {"move right and up skips pixels",
         {3, 3, 8},
         {1, 1, 0, 2, 1, 1, 1, 2, 0, 1},
         {E0, E0, E0, E0, E0, E2, E1, E0, E0}},
        {"no end of row after a full row: no wrap",
         {2, 2, 8},
         {2, 1, 1, 2, 0, 0, 1, 2, 0, 1},
         {E2, E0, E1, E1}},
        {"run past the row's end clipped, not carried over",
         {2, 2, 8},
         {3, 1, 0, 0, 1, 2, 0, 1},
         {E2, E0, E1, E1}},
        {"run past the top row's end clipped",
         {2, 2, 8},
         {1, 2, 0, 0, 3, 1, 0, 1},
         {E1, E1, E2, E0}},
        {"absolute run past the row's end clipped", {2, 1, 8}, {0, 3, 1, 2, 1, 0, 0, 1}, {E1, E2}},
        {"move past the row's end drops the rest of it",
         {2, 2, 8},
         {0, 2, 5, 0, 1, 1, 0, 0, 1, 2},
         {E2, E0, E0, E0}},
        {"move past the top row ends the picture", {1, 2, 8}, {1, 1, 0, 2, 0, 5, 1, 2}, {E0, E1}},
        {"data past the top row ignored", {1, 1, 8}, {1, 1, 0, 0, 1, 2, 0, 0, 1, 2}, {E1}},
        {"data stops without an end: the rest stays entry 0", {2, 2, 8}, {2, 1}, {E0, E0, E1, E1}},
        {"absolute run cut short keeps the indices present", {3, 1, 8}, {0, 3, 1, 2}, {E1, E2, E0}},
        {"end of picture alone", {2, 1, 8}, {0, 1}, {E0, E0}},
        {"index past the palette is black", {1, 1, 8}, {1, 7, 0, 1}, {0}},
        {"4-bit run alternates its two indices", {5, 1, 4}, {5, 0x12, 0, 1}, {E1, E2, E1, E2, E1}},
        {"4-bit absolute run of odd length padded to a word",
         {6, 1, 4},
         {0, 5, 0x12, 0x01, 0x20, 0, 1, 0x22, 0, 1},
         {E1, E2, E0, E1, E2, E2}},
        {"4-bit odd width with runs rounded up to pairs",
         {3, 2, 4},
         {4, 0x12, 0, 0, 4, 0x21, 0, 1},
         {E2, E1, E2, E1, E2, E1}},
    };
    for (const RunLengthCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Compression 1 is used for 8-bit data and 2 for 4-bit data, and every case shares the
        // three-entry kPalette, so index 7 falls past it.
        DecodedImage image = decodeOk(bmpFile({.width = c.shape.width,
                                               .height = c.shape.height,
                                               .bits = c.shape.bits,
                                               .compression = c.shape.bits == 8 ? 1u : 2u,
                                               .palette = kPalette,
                                               .data = c.data}));
        EXPECT_EQ(image.width, c.shape.width);
        EXPECT_EQ(image.height, c.shape.height);
        EXPECT_EQ(image.pixels, c.expected);
    }
}

TEST(BmpCodec, WidthNotAMultipleOfFourKeepsItsRowsApart) {
    // 5 pixels of 3 bytes leave one byte of padding per row; a reader that
    // ignored it would shear the second row.
    auto picture = test::gradientPicture(5, 3);
    std::vector<uint8_t> file;
    ASSERT_TRUE(bmpCodec().encode(picture, 5, 3, file).ok());
    // Five 3-byte pixels make 15 bytes, padded to 16, for 3 rows after the 54-byte header.
    EXPECT_EQ(file.size(), 54u + 16u * 3u);
    EXPECT_EQ(decodeOk(file).pixels, picture);
}

TEST(BmpCodec, RefusesWhatItCannotOrMustNotRead) {
    std::vector<uint8_t> unknownHeader = kBmp3x2;
    // Byte 14 is the low byte of the info-header size, and 20 matches none of the sizes the codec
    // reads.
    unknownHeader[14] = 20;
    std::vector<uint8_t> farOffset = kBmp3x2;
    // Bytes 10 to 13 hold the offset, so 0x10 in byte 11 adds 4096, putting the pixel data far
    // past the 78-byte file.
    farOffset[11] = 0x10;  // pixel data said to start past the end

    struct Refusal {
        const char* name;
        std::vector<uint8_t> bytes;
        std::string reason;
    };
    // A height of INT32_MIN has no positive int32 counterpart, and the reason gives it as
    // 2147483648; 8192 x 8192 with three bytes of data must be refused as truncated rather than
    // decoded.
    const Refusal cases[] = {
        {"8-bit runs at 4 bits", bmpFile({.bits = 4, .compression = 1, .data = {1, 1, 0, 1}}),
         "BMP run-length compression 1 needs 8 bits per pixel"},
        {"4-bit runs at 8 bits", bmpFile({.bits = 8, .compression = 2, .data = {1, 1, 0, 1}}),
         "BMP run-length compression 2 needs 4 bits per pixel"},
        {"runs stored top-down",
         bmpFile({.height = -1, .bits = 8, .compression = 1, .data = {1, 1, 0, 1}}),
         "run-length encoded BMP must be stored bottom-up"},
        {"runs without one whole command", bmpFile({.bits = 8, .compression = 1, .data = {1}}),
         "truncated BMP data"},
        {"runs without any data", bmpFile({.bits = 8, .compression = 1}), "truncated BMP data"},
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
    // The exact reason text is compared, so rewording a message in the codec breaks these cases.
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeFailure(c.bytes), c.reason);
    }
}

}  // namespace
}  // namespace kestrel
