#include <gtest/gtest.h>
#include <spng.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <span>
#include <string_view>

#include "tests/imaging/imaging_test_support.h"
#include "tests/support/file_bytes.h"
#include "viewer/imaging/codecs/byte_io.h"
#include "viewer/imaging/codecs/image_codec.h"

namespace kestrel {
namespace {

using test::decodeFailure;
using test::decodeOk;

// Writes a PNG of any colour type straight from its stored samples (16-bit
// samples in host order), with an optional palette and tRNS chunk.
std::vector<uint8_t> pngFile(spng_ihdr ihdr, const void* samples, size_t size,
                             const std::vector<uint8_t>& palette = {},
                             const std::vector<uint8_t>& alphas = {}) {
    std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)> ctx(spng_ctx_new(SPNG_CTX_ENCODER),
                                                            spng_ctx_free);
    spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
    EXPECT_EQ(spng_set_ihdr(ctx.get(), &ihdr), 0);
    if (!palette.empty()) {
        spng_plte plte{};
        plte.n_entries = static_cast<uint32_t>(palette.size() / 3);
        for (uint32_t i = 0; i < plte.n_entries; ++i) {
            plte.entries[i] = {palette[3 * i], palette[3 * i + 1], palette[3 * i + 2], 255};
        }
        EXPECT_EQ(spng_set_plte(ctx.get(), &plte), 0);
    }
    if (!alphas.empty()) {
        spng_trns trns{};
        trns.n_type3_entries = static_cast<uint32_t>(alphas.size());
        std::copy(alphas.begin(), alphas.end(), trns.type3_alpha);
        EXPECT_EQ(spng_set_trns(ctx.get(), &trns), 0);
    }
    EXPECT_EQ(spng_encode_image(ctx.get(), samples, size, SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE), 0);
    size_t length = 0;
    int error = 0;
    std::unique_ptr<uint8_t, decltype(&std::free)> buffer(
        static_cast<uint8_t*>(spng_get_png_buffer(ctx.get(), &length, &error)), std::free);
    return {buffer.get(), buffer.get() + length};
}

spng_ihdr header(uint32_t width, uint32_t height, uint8_t colorType, uint8_t bitDepth,
                 uint8_t interlace = 0) {
    spng_ihdr ihdr{};
    ihdr.width = width;
    ihdr.height = height;
    ihdr.color_type = colorType;
    ihdr.bit_depth = bitDepth;
    ihdr.interlace_method = interlace;
    return ihdr;
}

uint32_t crc32Of(const uint8_t* data, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

void putBe32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
    }
}

// The file with the size in its header changed and the header's CRC mended.
std::vector<uint8_t> withHeaderSize(std::vector<uint8_t> png, uint32_t width, uint32_t height) {
    putBe32(png, 16, width);
    putBe32(png, 20, height);
    putBe32(png, 29, crc32Of(png.data() + 12, 17));
    return png;
}

// A whole chunk: length, type, data, CRC over type and data.
std::vector<uint8_t> chunk(std::string_view type, std::span<const uint8_t> data) {
    std::vector<uint8_t> out;
    auto appendBe32 = [&out](uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            out.push_back(static_cast<uint8_t>(value >> shift));
        }
    };
    appendBe32(static_cast<uint32_t>(data.size()));
    for (char c : type) {
        out.push_back(static_cast<uint8_t>(c));
    }
    for (uint8_t b : data) {
        out.push_back(b);
    }
    appendBe32(crc32Of(out.data() + 4, out.size() - 4));
    return out;
}

TEST(PngCodec, EveryColourTypeBecomesPixelWords) {
    const uint8_t rgba[] = {10, 20, 30, 0, 40, 50, 60, 128};
    const uint8_t grey[] = {77, 200};
    const uint8_t bits[] = {0x80};  // 1-bit grey: white, black
    const uint16_t greyAlpha16[] = {0x1234, 0x0000, 0xFEDC, 0xFFFF};
    const uint16_t rgb16[] = {0xABCD, 0x0100, 0xFFFF};
    const uint8_t indices[] = {1, 0};
    const std::vector<uint8_t> palette = {1, 2, 3, 4, 5, 6};

    const struct {
        const char* name;
        std::vector<uint8_t> file;
        std::vector<uint32_t> expected;
    } cases[] = {
        {"RGBA: alpha dropped, not blended",
         pngFile(header(2, 1, SPNG_COLOR_TYPE_TRUECOLOR_ALPHA, 8), rgba, sizeof rgba),
         {0x1E140A, 0x3C3228}},
        {"grey",
         pngFile(header(2, 1, SPNG_COLOR_TYPE_GRAYSCALE, 8), grey, sizeof grey),
         {0x4D4D4D, 0xC8C8C8}},
        {"1-bit grey",
         pngFile(header(2, 1, SPNG_COLOR_TYPE_GRAYSCALE, 1), bits, sizeof bits),
         {0xFFFFFF, 0x000000}},
        {"16-bit grey with alpha",
         pngFile(header(2, 1, SPNG_COLOR_TYPE_GRAYSCALE_ALPHA, 16), greyAlpha16,
                 sizeof greyAlpha16),
         {0x121212, 0xFEFEFE}},
        {"16-bit RGB",
         pngFile(header(1, 1, SPNG_COLOR_TYPE_TRUECOLOR, 16), rgb16, sizeof rgb16),
         {0xFF01AB}},
        {"palette with transparency",
         pngFile(header(2, 1, SPNG_COLOR_TYPE_INDEXED, 8), indices, sizeof indices, palette,
                 {0, 0}),
         {0x060504, 0x030201}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DecodedImage image = decodeOk(c.file);
        EXPECT_EQ(image.width, static_cast<int32_t>(c.expected.size()));
        EXPECT_EQ(image.height, 1);
        EXPECT_EQ(image.pixels, c.expected);
    }
}

TEST(PngCodec, WritesRgbThatReadsBackExactlyAlsoInterlaced) {
    auto picture = test::gradientPicture(9, 7);
    std::vector<uint8_t> file;
    ASSERT_TRUE(pngCodec().encode(picture, 9, 7, file).ok());
    DecodedImage image = decodeOk(file);
    EXPECT_EQ(image.width, 9);
    EXPECT_EQ(image.height, 7);
    EXPECT_EQ(image.pixels, picture);

    std::vector<uint8_t> rgb;
    for (uint32_t word : picture) {
        rgb.insert(rgb.end(), {static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8),
                               static_cast<uint8_t>(word >> 16)});
    }
    auto interlaced =
        pngFile(header(9, 7, SPNG_COLOR_TYPE_TRUECOLOR, 8, 1), rgb.data(), rgb.size());
    EXPECT_EQ(decodeOk(interlaced).pixels, picture);
}

// The writer picks each row's filter itself; the file must be the very one
// libspng writes when it chooses the filters on its own, byte for byte.
TEST(PngCodec, WritesTheSameBytesAsTheLibraryChoosingFiltersItself) {
    struct Case {
        const char* name;
        int32_t width;
        int32_t height;
        uint32_t (*pixel)(int32_t x, int32_t y, std::mt19937& random);
    };
    const Case cases[] = {
        {"noise", 61, 37,
         [](int32_t, int32_t, std::mt19937& r) { return static_cast<uint32_t>(r()) & 0xFFFFFFu; }},
        {"flat with a shaded disc", 160, 120,
         [](int32_t x, int32_t y, std::mt19937&) {
             const int32_t dx = x - 80, dy = y - 60;
             const auto shade = static_cast<uint32_t>(128 + (x * 3 + y) % 120);
             return dx * dx + dy * dy < 45 * 45 ? shade * 0x010101u : 0x1A3350u;
         }},
        {"ramps wrapping around", 300, 9,
         [](int32_t x, int32_t y, std::mt19937&) {
             return static_cast<uint32_t>((x * 7) & 0xFF) |
                    static_cast<uint32_t>((y * 40) & 0xFF) << 8 |
                    static_cast<uint32_t>((x + y) * 5 & 0xFF) << 16;
         }},
        {"all black (every filter ties)", 17, 5,
         [](int32_t, int32_t, std::mt19937&) { return 0u; }},
        {"one pixel", 1, 1, [](int32_t, int32_t, std::mt19937&) { return 0x8090A0u; }},
        {"one column of noise", 1, 50,
         [](int32_t, int32_t, std::mt19937& r) { return static_cast<uint32_t>(r()) & 0xFFFFFFu; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 random(7);
        std::vector<uint32_t> picture;
        std::vector<uint8_t> rgb;
        for (int32_t y = 0; y < c.height; ++y) {
            for (int32_t x = 0; x < c.width; ++x) {
                const uint32_t word = c.pixel(x, y, random);
                picture.push_back(word);
                rgb.insert(rgb.end(), {static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8),
                                       static_cast<uint8_t>(word >> 16)});
            }
        }
        std::vector<uint8_t> file;
        ASSERT_TRUE(pngCodec().encode(picture, c.width, c.height, file).ok());
        const auto width = static_cast<uint32_t>(c.width);
        const auto height = static_cast<uint32_t>(c.height);
        EXPECT_EQ(file, pngFile(header(width, height, SPNG_COLOR_TYPE_TRUECOLOR, 8), rgb.data(),
                                rgb.size()));
        EXPECT_EQ(decodeOk(file).pixels, picture);
    }
}

TEST(PngCodec, RefusesOversizedAndDamagedFiles) {
    std::vector<uint8_t> small;
    ASSERT_TRUE(pngCodec().encode(test::gradientPicture(4, 4), 4, 4, small).ok());
    std::vector<uint8_t> badCrc = small;
    badCrc[29] ^= 0xFF;

    EXPECT_EQ(decodeFailure(withHeaderSize(small, 40000, 40000)),
              "image too large (40000 x 40000)");
    EXPECT_EQ(decodeFailure(withHeaderSize(small, 16000, 16000)),
              "image too large (16000 x 16000)");
    // Allowed in size, but a few dozen compressed bytes cannot hold 8192 x 8192
    // pixels: refused before anything is allocated for them.
    EXPECT_EQ(decodeFailure(withHeaderSize(small, 8192, 8192)), "truncated PNG data");
    EXPECT_EQ(decodeFailure(withHeaderSize(small, 4, 8)), "truncated PNG data");  // rows run out
    EXPECT_EQ(decodeFailure(withHeaderSize(small, 0, 4)).rfind("invalid PNG: ", 0), 0u);
    EXPECT_EQ(decodeFailure(badCrc).rfind("invalid PNG: ", 0), 0u);
}

// A file with its image data in two chunks and a text chunk after them, cut
// at every length: it reads once both data chunks are whole, CRCs included,
// whatever is missing after them, and is refused as cut short before.
TEST(PngCodec, ReadsAFileWithoutItsEndChunkButRefusesCutImageData) {
    const auto picture = test::gradientPicture(9, 7);
    std::vector<uint8_t> encoded;
    ASSERT_TRUE(pngCodec().encode(picture, 9, 7, encoded).ok());
    constexpr size_t kHeaderEnd = 8 + 25;  // signature, header chunk
    ASSERT_EQ(std::string(encoded.begin() + kHeaderEnd + 4, encoded.begin() + kHeaderEnd + 8),
              "IDAT");
    const size_t dataSize = readBe32(encoded, kHeaderEnd);
    std::span<const uint8_t> data(encoded.data() + kHeaderEnd + 8, dataSize);
    const std::string_view keywordAndText("Comment\0kestrel", 15);
    std::span<const uint8_t> text(reinterpret_cast<const uint8_t*>(keywordAndText.data()),
                                  keywordAndText.size());

    std::vector<uint8_t> file(encoded.begin(), encoded.begin() + kHeaderEnd);
    for (const auto& part : {chunk("IDAT", data.first(dataSize / 2)),
                             chunk("IDAT", data.subspan(dataSize / 2)), chunk("tEXt", text)}) {
        file.insert(file.end(), part.begin(), part.end());
    }
    const size_t imageDataEnd = kHeaderEnd + 12 + dataSize / 2 + 12 + (dataSize - dataSize / 2);
    file.insert(file.end(), encoded.end() - 12, encoded.end());  // the end chunk
    ASSERT_EQ(decodeOk(file).pixels, picture);

    for (size_t length = 8; length < file.size(); ++length) {
        std::vector<uint8_t> cut(file.begin(), file.begin() + static_cast<long>(length));
        if (length < imageDataEnd) {
            ASSERT_EQ(decodeFailure(cut), "truncated PNG data") << "cut to " << length;
        } else {
            ASSERT_EQ(decodeOk(cut).pixels, picture) << "cut to " << length;
        }
    }
}

// A text chunk after the image data that says it is a gigabyte long (a
// fuzzer's find) is refused or skipped without asking for its stated length:
// in a child whose address space has room for 256 MB more, decoding never
// runs out of memory. The sanitizers reserve far more address space than that, so
// their builds leave this to the fuzzer.
TEST(PngCodec, AChunkLongerThanTheFileIsNotAllocated) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "address space limits do not work under AddressSanitizer";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "address space limits do not work under AddressSanitizer";
#endif
#endif
    // A 10 x 2 picture whose text chunk after the image data says it is
    // 0x45000000 bytes long; the file is 543 bytes.
    const std::vector<uint8_t> file = test::fileBytes(
        std::string(KESTREL_EXAMPLES_DIR) + "/../tests/fuzz/corpus/png/huge_text_chunk.png");
    ASSERT_EQ(file.size(), 543u);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        rlimit limit{};
        getrlimit(RLIMIT_AS, &limit);
        std::ifstream status("/proc/self/statm");
        uint64_t pages = 0;
        status >> pages;
        limit.rlim_cur =
            pages * static_cast<uint64_t>(sysconf(_SC_PAGESIZE)) + (uint64_t{256} << 20);
        setrlimit(RLIMIT_AS, &limit);
        // With checksums not verified the library reads a chunk's data before its
        // CRC, so that is the setting that would allocate.
        bool read = true;
        for (const bool verify : {true, false}) {
            DecodeLimits limits;
            limits.verifyChecksums = verify;
            DecodedImage image;
            read = read &&
                   pngCodec().decode(file, limits, image).reason != "out of memory decoding PNG";
        }
        _exit(read ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace kestrel
