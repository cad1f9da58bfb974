#include <gtest/gtest.h>

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <cstdlib>

#include "tests/imaging/imaging_test_support.h"
#include "viewer/imaging/codecs/image_codec.h"

namespace kestrel {
namespace {

using test::decodeFailure;
using test::decodeOk;

// Compresses samples of `components` bytes per pixel in `space` with the
// library's defaults (it writes an Adobe marker for CMYK), which `tune` may
// change before compressing.
std::vector<uint8_t> jpegFile(const std::vector<uint8_t>& samples, int width, int height,
                              int components, J_COLOR_SPACE space,
                              void (*tune)(jpeg_compress_struct&) = nullptr) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = components;
    info.in_color_space = space;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    if (tune) {
        tune(info);
    }
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        auto* row = const_cast<JSAMPLE*>(samples.data()) +
                    size_t{info.next_scanline} * static_cast<size_t>(width * components);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<uint8_t> file(buffer, buffer + size);
    std::free(buffer);
    return file;
}

// The offset of the frame header's height field (SOF0: FF C0, length, precision).
size_t frameSizeOffset(const std::vector<uint8_t>& jpeg) {
    for (size_t i = 2; i + 9 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            return i + 5;
        }
    }
    ADD_FAILURE() << "no baseline frame header";
    return 0;
}

std::vector<uint8_t> withFrameSize(std::vector<uint8_t> jpeg, uint16_t width, uint16_t height) {
    size_t at = frameSizeOffset(jpeg);
    jpeg[at] = static_cast<uint8_t>(height >> 8);
    jpeg[at + 1] = static_cast<uint8_t>(height);
    jpeg[at + 2] = static_cast<uint8_t>(width >> 8);
    jpeg[at + 3] = static_cast<uint8_t>(width);
    return jpeg;
}

TEST(JpegCodec, WritesWhatReadsBackClose) {
    auto picture = test::gradientPicture(24, 16);
    std::vector<uint8_t> file;
    ASSERT_TRUE(jpegCodec().encode(picture, 24, 16, file).ok());
    DecodedImage image = decodeOk(file);
    EXPECT_EQ(image.width, 24);
    EXPECT_EQ(image.height, 16);
    EXPECT_LE(test::maxChannelDifference(image.pixels, picture), 6);
    for (uint32_t word : image.pixels) {
        ASSERT_EQ(word >> 24, 0u);
    }
}

TEST(JpegCodec, GreyAndCmykBecomeRgb) {
    DecodedImage grey = decodeOk(jpegFile(std::vector<uint8_t>(8 * 8, 90), 8, 8, 1, JCS_GRAYSCALE));
    ASSERT_EQ(grey.pixels.size(), 64u);
    EXPECT_LE(test::maxChannelDifference(grey.pixels, std::vector<uint32_t>(64, 90 * 0x010101u)),
              1);

    // Adobe CMYK holds inverted inks: full red is C' = 255, M' = Y' = 0, K' = 255.
    std::vector<uint8_t> cmyk;
    for (int i = 0; i < 64; ++i) {
        cmyk.insert(cmyk.end(), {255, 0, 0, 255});
    }
    DecodedImage red = decodeOk(jpegFile(cmyk, 8, 8, 4, JCS_CMYK));
    EXPECT_LE(test::maxChannelDifference(red.pixels, std::vector<uint32_t>(64, 0x0000FFu)), 2);
}

TEST(JpegCodec, RefusesOversizedAndDamagedFiles) {
    std::vector<uint8_t> small;
    ASSERT_TRUE(jpegCodec().encode(test::gradientPicture(16, 16), 16, 16, small).ok());

    EXPECT_EQ(decodeFailure(withFrameSize(small, 40000, 40000)), "image too large (40000 x 40000)");
    // Allowed in size, but far more pixels than a few hundred bytes can code.
    EXPECT_EQ(decodeFailure(withFrameSize(small, 8000, 8000)), "truncated JPEG data");
    // Twice the rows the coded data holds: the end marker comes too early.
    EXPECT_EQ(decodeFailure(withFrameSize(small, 16, 32)),
              "invalid JPEG: Corrupt JPEG data: premature end of data segment");

    // An end-of-image marker in the middle of the coded data.
    std::vector<uint8_t> cut(small.begin(), small.begin() + static_cast<long>(small.size() / 2));
    cut.insert(cut.end(), {0xFF, 0xD9});
    EXPECT_FALSE(decodeFailure(cut).empty());

    std::vector<uint8_t> twelveBits = small;
    twelveBits[frameSizeOffset(small) - 1] = 12;  // sample precision
    EXPECT_EQ(decodeFailure(twelveBits), "invalid JPEG: Unsupported JPEG data precision 12");
}

std::vector<uint8_t> rgbSamples(const std::vector<uint32_t>& picture) {
    std::vector<uint8_t> samples;
    for (uint32_t word : picture) {
        samples.insert(samples.end(), {static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8),
                                       static_cast<uint8_t>(word >> 16)});
    }
    return samples;
}

// One scan per colour component, each sequential.
void separateScans(jpeg_compress_struct& info) {
    static const jpeg_scan_info scans[] = {
        {1, {0}, 0, 63, 0, 0}, {1, {1}, 0, 63, 0, 0}, {1, {2}, 0, 63, 0, 0}};
    info.scan_info = scans;
    info.num_scans = 3;
}

// Files of every coding the reader takes, cut at every length: only the
// end-of-image marker may go missing (the bytes of data are complete), and
// a file cut anywhere before it is refused, whether it stops inside a marker
// segment, inside coded data, between restart intervals or between scans.
TEST(JpegCodec, ReadsAFileWithoutItsEndMarkerButRefusesOneCutShort) {
    const auto samples = rgbSamples(test::gradientPicture(40, 24));
    const struct {
        const char* name;
        void (*tune)(jpeg_compress_struct&);
    } codings[] = {
        {"baseline 4:2:0", nullptr},
        {"restart markers every row", [](jpeg_compress_struct& info) { info.restart_in_rows = 1; }},
        {"progressive", [](jpeg_compress_struct& info) { jpeg_simple_progression(&info); }},
        {"one sequential scan per component", separateScans},
    };
    for (const auto& coding : codings) {
        SCOPED_TRACE(coding.name);
        const auto file = jpegFile(samples, 40, 24, 3, JCS_RGB, coding.tune);
        ASSERT_GT(file.size(), 4u);
        ASSERT_EQ(file[file.size() - 2], 0xFF);
        ASSERT_EQ(file[file.size() - 1], 0xD9);
        const auto whole = decodeOk(file).pixels;
        ASSERT_EQ(whole.size(), 40u * 24u);
        for (size_t missing : {1u, 2u}) {
            SCOPED_TRACE(missing);
            EXPECT_EQ(decodeOk({file.begin(), file.end() - static_cast<long>(missing)}).pixels,
                      whole);
        }
        for (size_t length = 3; length + 2 < file.size(); ++length) {
            std::vector<uint8_t> cut(file.begin(), file.begin() + static_cast<long>(length));
            std::string reason = decodeFailure(cut);
            if (reason != "truncated JPEG data") {
                ADD_FAILURE() << "cut to " << length << " of " << file.size() << " bytes: \""
                              << reason << '"';
                break;
            }
        }
    }
}

TEST(JpegCodec, ArithmeticCodingNeedsItsEndMarker) {
    // Arithmetic-coded data reads a marker as zero bits without a warning, so
    // a cut cannot be told from the end of the data: an early end is refused.
    const auto file = jpegFile(rgbSamples(test::gradientPicture(16, 16)), 16, 16, 3, JCS_RGB,
                               [](jpeg_compress_struct& info) { info.arith_code = TRUE; });
    decodeOk(file);
    EXPECT_EQ(decodeFailure({file.begin(), file.end() - 2}), "truncated JPEG data");
    EXPECT_EQ(decodeFailure({file.begin(), file.begin() + static_cast<long>(file.size() / 2)}),
              "truncated JPEG data");
}

}  // namespace
}  // namespace kestrel
