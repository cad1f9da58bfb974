/*
 * Checks the TGA codec through the shared decode helpers: a hand-written 3 x 2 file must decode to
 * known pixel words and come back byte for byte from the encoder, while files built by tgaFile
 * from a TgaParts description cover origin corners, pixel depths, colour maps and run-length
 * packets. Broken files must fail with exact messages, and without the "tga" hint only a strictly
 * valid header is recognised. Pixel words hold blue in the high byte and red in the low byte.
 */
#include <gtest/gtest.h>

#include "tests/imaging/imaging_test_support.h"
#include "viewer/imaging/codecs/byte_io.h"
#include "viewer/imaging/codecs/image_codec.h"

namespace kestrel {
namespace {

using test::decodeFailure;
using test::decodeOk;

// The 3 x 2 picture of the BMP test as an uncompressed 24-bit TGA with the
// origin at the bottom left, written by hand from the format's description.
const std::vector<uint8_t> kTga3x2 = {
    0,    0,    2,                                       // no ID, no colour map, true colour
    0,    0,    0,    0,   0,                            // colour map specification
    0,    0,    0,    0,                                 // x and y origin
    3,    0,    2,    0,                                 // width, height
    24,   0,                                             // bits per pixel, descriptor
    0xFF, 0xFF, 0xFF, 0,   0,    0,   0x56, 0x34, 0x12,  // bottom row, blue first
    0,    0,    0xFF, 0,   0xFF, 0,   0xFF, 0,    0,     // top row
    0,    0,    0,    0,   0,    0,   0,    0,           // no extension area or directory
    'T',  'R',  'U',  'E', 'V',  'I', 'S',  'I',  'O',  'N', '-', 'X', 'F', 'I', 'L', 'E', '.', 0,
};
// Top row first, though the file stores the bottom row first; the stored bytes 0x56, 0x34, 0x12
// (blue, green, red) become 0x563412. The 26 bytes after the pixels are the format's footer, which
// the encoder must also write for the round trip to match.
const std::vector<uint32_t> kPicture3x2 = {0x0000FF, 0x00FF00, 0xFF0000,
                                           0xFFFFFF, 0x000000, 0x563412};

TEST(TgaCodec, DecodesAndWritesTheHandWrittenFile) {
    // No extension is given, so the file must be recognised by its header alone.
    DecodedImage image = decodeOk(kTga3x2);
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.height, 2);
    EXPECT_EQ(image.pixels, kPicture3x2);

    std::vector<uint8_t> written;
    ASSERT_TRUE(tgaCodec().encode(kPicture3x2, 3, 2, written).ok());
    EXPECT_EQ(written, kTga3x2);
}

// The defaults give a 1 x 1 uncompressed 24-bit true-colour picture with a bottom-left origin, so
// each case sets only what differs.
struct TgaParts {
    uint8_t type = 2;
    uint16_t width = 1;
    uint16_t height = 1;
    uint8_t bits = 24;
    uint8_t descriptor = 0;
    std::vector<uint8_t> id = {};
    uint16_t mapFirst = 0;
    uint8_t mapBits = 0;
    std::vector<uint8_t> map = {};  // stored entries; a colour map is present when mapBits is set
    std::vector<uint8_t> data = {};
};

std::vector<uint8_t> tgaFile(const TgaParts& p) {
    std::vector<uint8_t> out = {static_cast<uint8_t>(p.id.size()),
                                p.mapBits ? uint8_t{1} : uint8_t{0}, p.type};
    // Rounds bits up to whole bytes per entry: 15 or 16 give 2, 24 gives 3, 0 gives 0; the ternary
    // below keeps the division from running with 0.
    size_t entryBytes = (p.mapBits + 7u) / 8u;
    appendLe16(out, p.mapFirst);
    // Six bytes of 24-bit entries give a count of 2.
    appendLe16(out, p.mapBits ? static_cast<uint32_t>(p.map.size() / entryBytes) : 0);
    out.push_back(p.mapBits);
    appendLe32(out, 0);  // origin
    appendLe16(out, p.width);
    appendLe16(out, p.height);
    out.push_back(p.bits);
    out.push_back(p.descriptor);
    // The header is 18 bytes; the ID, colour map and data follow it unpadded in this order.
    for (const auto* part : {&p.id, &p.map, &p.data}) {
        out.insert(out.end(), part->begin(), part->end());
    }
    return out;
}

TEST(TgaCodec, EveryOriginPlacesTheRowsAndColumns) {
    // Stored grey values 1, 2, 3, 4 in file order, 2 x 2.
    const struct {
        const char* name;
        uint8_t descriptor;
        std::vector<uint8_t> pictureOrder;  // grey values, top row first
    } cases[] = {
        {"bottom-left", 0x00, {3, 4, 1, 2}},
        {"top-left", 0x20, {1, 2, 3, 4}},
        {"bottom-right", 0x10, {4, 3, 2, 1}},
        {"top-right", 0x30, {2, 1, 4, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Descriptor bit 0x20 puts the first stored row on top and 0x10 puts the first stored
        // pixel on the right: for 0x10 the first row {1, 2} becomes the bottom row read as 2, 1,
        // giving 4, 3, 2, 1 top row first.
        DecodedImage image = decodeOk(tgaFile({.type = 3,
                                               .width = 2,
                                               .height = 2,
                                               .bits = 8,
                                               .descriptor = c.descriptor,
                                               .data = {1, 2, 3, 4}}));
        std::vector<uint32_t> expected;
        for (uint8_t grey : c.pictureOrder) {
            // Grey fills all three channels: 3 becomes 0x030303.
            expected.push_back(grey * 0x010101u);
        }
        EXPECT_EQ(image.pixels, expected);
    }
}

TEST(TgaCodec, DecodesEveryTypeAndDepthAPaintProgramWrites) {
    // With mapFirst 5 these two entries are indices 5 and 6, the words 0x102030 and 0x405060.
    const std::vector<uint8_t> map24 = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60};  // blue first
    // In 16 bits, 0xFC00 has its ignored top bit set and red at 31, giving 0x0000FF; 0x4210 has
    // each channel at 16, which expands to 0x84. A packet's high bit marks a run and its low seven
    // bits hold the count minus one, so 0x83 repeats one pixel four times across a row break, and
    // the 0x85 run fills the one grey pixel left while the rest is dropped.
    const struct {
        const char* name;
        TgaParts parts;
        std::vector<uint32_t> expected;  // top row first
    } cases[] = {
        {"32 bits: alpha dropped, not blended",
         {.width = 2, .bits = 32, .descriptor = 8, .data = {1, 2, 3, 0, 4, 5, 6, 255}},
         {0x010203, 0x040506}},
        {"16 bits: 5 bits per channel, top bit ignored",
         {.width = 3, .bits = 16, .data = {0x00, 0xFC, 0xE0, 0x03, 0x10, 0x42}},
         {0x0000FF, 0x00FF00, 0x848484}},
        {"15 bits", {.width = 1, .bits = 15, .data = {0x1F, 0x00}}, {0xFF0000}},
        {"grey with alpha",
         {.type = 3, .width = 2, .bits = 16, .data = {9, 0, 200, 255}},
         {0x090909, 0xC8C8C8}},
        {"colour map from index 5, after an image ID",
         {.type = 1,
          .width = 2,
          .bits = 8,
          .id = {'k', 'e', 's'},
          .mapFirst = 5,
          .mapBits = 24,
          .map = map24,
          .data = {6, 5}},
         {0x405060, 0x102030}},
        {"16-bit colour map entries and 16-bit indices",
         {.type = 1, .width = 1, .bits = 16, .mapBits = 16, .map = {0x1F, 0x00}, .data = {0, 0}},
         {0xFF0000}},
        {"colour map present in a true-colour file is skipped",
         {.width = 1, .mapBits = 24, .map = map24, .data = {7, 8, 9}},
         {0x070809}},
        {"run-length true colour: packets cross rows",
         {.type = 10,
          .width = 3,
          .height = 2,
          .descriptor = 0x20,
          .data = {0x83, 0, 0, 0xFF, 0x01, 1, 2, 3, 4, 5, 6}},
         {0x0000FF, 0x0000FF, 0x0000FF, 0x0000FF, 0x010203, 0x040506}},
        {"run-length grey, last packet longer than the picture",
         {.type = 11, .width = 2, .height = 1, .bits = 8, .data = {0x00, 7, 0x85, 9}},
         {0x070707, 0x090909}},
        {"run-length colour-mapped",
         {.type = 9, .width = 4, .bits = 8, .mapBits = 24, .map = map24, .data = {0x83, 1}},
         {0x405060, 0x405060, 0x405060, 0x405060}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DecodedImage image = decodeOk(tgaFile(c.parts), "tga");
        EXPECT_EQ(image.pixels, c.expected);
    }
}

TEST(TgaCodec, RefusesBrokenAndHostileFiles) {
    // Two 24-bit entries need six bytes after the 18-byte header; keeping only 18 + 4 bytes cuts
    // the map short.
    auto shortMap = tgaFile({.type = 1, .bits = 8, .mapBits = 24, .map = {1, 2, 3, 4, 5, 6}});
    shortMap.resize(18 + 4);
    // 40000 x 40000 is refused for size before any data is read; 8000 x 8000 is not, and fails
    // only because its one 0xFF run covers 128 of its 64,000,000 pixels. With mapFirst 5 and one
    // entry, index 4 lies outside the map.
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        std::string reason;
    } cases[] = {
        {"colour index outside the map",
         tgaFile(
             {.type = 1, .bits = 8, .mapFirst = 5, .mapBits = 24, .map = {1, 2, 3}, .data = {4}}),
         "TGA colour index outside the colour map"},
        {"colour-mapped without a map", tgaFile({.type = 1, .bits = 8, .data = {0}}),
         "not a TGA image: colour-mapped image without a colour map"},
        {"unknown type", tgaFile({.type = 5, .data = {0, 0, 0}}),
         "not a TGA image: unsupported image type 5"},
        {"odd pixel size", tgaFile({.bits = 12, .data = {0, 0}}),
         "not a TGA image: unsupported pixel size 12"},
        {"too large", tgaFile({.type = 10, .width = 40000, .height = 40000}),
         "image too large (40000 x 40000)"},
        {"large run-length picture from a few bytes",
         tgaFile({.type = 10, .width = 8000, .height = 8000, .data = {0xFF, 1, 2, 3}}),
         "truncated TGA data"},
        {"short plain data", tgaFile({.width = 2, .data = {1, 2, 3}}), "truncated TGA data"},
        {"short run-length raw packet", tgaFile({.type = 10, .width = 2, .data = {0x01, 1, 2, 3}}),
         "truncated TGA data"},
        {"short colour map", shortMap, "truncated TGA data"},
        {"header only", std::vector<uint8_t>(kTga3x2.begin(), kTga3x2.begin() + 17),
         "truncated TGA data"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeFailure(c.bytes, "tga"), c.reason);
    }
}

TEST(TgaCodec, WithoutTheExtensionOnlyAStrictlyValidHeaderIsTakenForTga) {
    EXPECT_EQ(decodeOk(kTga3x2).pixels, kPicture3x2);
    // Colour map fields set while there is no colour map: tolerated in a
    // ".tga" file, not taken for a TGA picture otherwise.
    auto loose = tgaFile({.data = {1, 2, 3}});
    // Byte 7 is the colour-map entry size, set here although the colour-map type is 0.
    loose[7] = 24;
    EXPECT_EQ(decodeOk(loose, "tga").pixels, std::vector<uint32_t>{0x010203});
    EXPECT_EQ(decodeFailure(loose), "not a PNG, JPEG, BMP or TGA image");
    // Nineteen bytes of text, longer than a TGA header, still match no format.
    EXPECT_EQ(decodeFailure({'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!', '!',
                             '!', '!', '!', '!', '!'}),
              "not a PNG, JPEG, BMP or TGA image");
}

}  // namespace
}  // namespace kestrel
