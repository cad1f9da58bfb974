// JPEG through libjpeg-turbo. Grey, YCbCr and RGB pictures decode straight
// into the pixel words; CMYK and YCCK ones are converted to RGB. Library
// errors come back through longjmp (the library would otherwise exit), and
// warnings about corrupt or missing data fail the decode, so a truncated file
// is refused rather than shown half grey. Only the end-of-image marker may be
// missing, when every scan's data is there. Writes quality 90 without chroma
// subsampling: a sculpt map keeps its geometry in all three channels.

// clang-format off
#include <cstdio>  // jpeglib.h needs FILE and size_t first
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <bit>
#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include "viewer/imaging/codecs/byte_io.h"
#include "viewer/imaging/codecs/image_codec.h"

namespace kestrel {
namespace {

// Above this the library would need a backing store, which it refuses.
constexpr long kMaxDecoderMemory = long{512} << 20;
// Progressive files with very many scans take quadratic time.
constexpr int kMaxScans = 500;
// Huffman coding spends at least one bit on every block of a component's
// first scan, and one block covers at most 32 x 32 pixels (4 x 4 sampling).
constexpr int64_t kMaxPixelsPerHuffmanByte = 8 * 32 * 32;
constexpr int kQuality = 90;

// The word layout as the library's byte order names it: R, G, B, X in memory.
constexpr J_COLOR_SPACE kWordColorSpace =
    std::endian::native == std::endian::little ? JCS_EXT_RGBX : JCS_EXT_XBGR;

struct ErrorManager {
    jpeg_error_mgr pub;  // first member: the library sees only this part
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool fromLibrary;  // message is the library's own text
    bool dataRanOut;   // the library reached the end of the bytes and made up an end marker
};

// The progress hook, also used to note which components the scans carried.
struct ScanProgress {
    jpeg_progress_mgr pub;    // first member: the library sees only this part
    unsigned componentsSeen;  // bit per component index
};

[[noreturn]] void failWith(j_common_ptr info, const char* text) {
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    std::snprintf(errors->message, sizeof errors->message, "%s", text);
    errors->fromLibrary = false;
    std::longjmp(errors->jump, 1);
}

[[noreturn]] void onError(j_common_ptr info) {
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    if (info->err->msg_code == JERR_NO_BACKING_STORE) {
        failWith(info, "JPEG needs too much memory to decode");
    }
    if (errors->dataRanOut) {
        // Whatever went wrong after the bytes ran out (a marker segment or
        // coded data cut short) comes from the missing rest of the file.
        failWith(info, "truncated JPEG data");
    }
    (*info->err->format_message)(info, errors->message);
    errors->fromLibrary = true;
    std::longjmp(errors->jump, 1);
}

void onMessage(j_common_ptr info, int level) {
    if (level >= 0) {
        return;  // trace messages
    }
    switch (info->err->msg_code) {
        case JWRN_JPEG_EOF:
            // The bytes ended; the library goes on as if an end-of-image
            // marker followed. That is harmless when only that marker was
            // missing: a Huffman decoder that then lacks bits for a block
            // warns (JWRN_HIT_MARKER), and scans missing altogether are
            // found once the input is read. Arithmetic coding reads the made
            // up marker as zero bits without a word, so there a cut cannot
            // be told from a complete scan and every early end is refused.
            if (info->is_decompressor && reinterpret_cast<j_decompress_ptr>(info)->arith_code) {
                failWith(info, "truncated JPEG data");
            }
            reinterpret_cast<ErrorManager*>(info->err)->dataRanOut = true;
            break;
        case JWRN_HIT_MARKER:
        case JWRN_HUFF_BAD_CODE:
        case JWRN_ARITH_BAD_CODE:
        case JWRN_MUST_RESYNC:
        case JWRN_BOGUS_PROGRESSION:
            onError(info);
        default:
            break;  // harmless: extraneous bytes, unknown JFIF revision, ...
    }
}

// Called before each step of input while a multi-scan file is read in, and
// with each output row of a single-scan one.
void onProgress(j_common_ptr info) {
    if (!info->is_decompressor) {
        return;
    }
    auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->input_scan_number > kMaxScans) {
        failWith(info, "too many scans in JPEG data");
    }
    auto* progress = reinterpret_cast<ScanProgress*>(info->progress);
    for (int i = 0; i < decompress->comps_in_scan; ++i) {
        progress->componentsSeen |= 1u << decompress->cur_comp_info[i]->component_index;
    }
}

// Whether a file read in over several scans had every one it needs: each
// component in a sequential scan, or in a progressive file every coefficient
// of every component refined down to its last bit. Asked only when the bytes
// ran out early; the coefficient table lives until the decode is finished.
bool everyScanPresent(j_decompress_ptr info, const ScanProgress& progress) {
    if (info->progressive_mode) {
        if (info->coef_bits == nullptr) {
            return false;
        }
        for (int c = 0; c < info->num_components; ++c) {
            for (int k = 0; k < DCTSIZE2; ++k) {
                if (info->coef_bits[c][k] != 0) {
                    return false;
                }
            }
        }
        return true;
    }
    return progress.componentsSeen == (1u << info->num_components) - 1;
}

void installErrors(ErrorManager& errors, jpeg_error_mgr*& slot) {
    slot = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = onError;
    errors.pub.emit_message = onMessage;
    errors.pub.output_message = [](j_common_ptr) {};
    errors.message[0] = '\0';
    errors.fromLibrary = false;
    errors.dataRanOut = false;
}

std::string reasonOf(const ErrorManager& errors, const char* libraryPrefix) {
    return errors.fromLibrary ? libraryPrefix + std::string(errors.message) : errors.message;
}

struct Decoder {
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    ScanProgress progress{};
    ~Decoder() { jpeg_destroy_decompress(&info); }
};

uint32_t fromCmyk(const uint8_t* p, bool inverted) {
    uint32_t c = p[0], m = p[1], y = p[2], k = p[3];
    if (!inverted) {
        c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
    }
    // Adobe stores inverted values: then R = C' x K' / 255, and so on.
    return pixelWord((c * k + 127) / 255, (m * k + 127) / 255, (y * k + 127) / 255);
}

// The library's part of the decode. A longjmp from its error handler lands
// in this frame, which holds no object with a destructor; the results live
// in the caller's objects.
bool runDecoder(Decoder& d, std::span<const uint8_t> bytes, const DecodeLimits& limits,
                DecodedImage& out, CodecStatus& status) {
    if (setjmp(d.errors.jump)) {
        out = {};
        return false;
    }
    jpeg_create_decompress(&d.info);
    d.info.mem->max_memory_to_use = kMaxDecoderMemory;
    d.progress.pub.progress_monitor = onProgress;
    d.info.progress = &d.progress.pub;
    jpeg_mem_src(&d.info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&d.info, TRUE);
    const bool multipleScans = jpeg_has_multiple_scans(&d.info);

    int64_t width = d.info.image_width;
    int64_t height = d.info.image_height;
    status = checkImageSize(width, height, limits);
    if (!status.ok()) {
        return false;
    }
    // Arithmetic coding has no such floor; the size limits bound it.
    if (!d.info.arith_code &&
        width * height > kMaxPixelsPerHuffmanByte * static_cast<int64_t>(bytes.size())) {
        status = codecFailure("truncated JPEG data");
        return false;
    }
    bool cmyk = false;
    switch (d.info.jpeg_color_space) {
        case JCS_GRAYSCALE:
        case JCS_YCbCr:
        case JCS_RGB:
            d.info.out_color_space = kWordColorSpace;
            break;
        case JCS_CMYK:
        case JCS_YCCK:
            d.info.out_color_space = JCS_CMYK;
            cmyk = true;
            break;
        default:
            status = codecFailure("unsupported JPEG colour space");
            return false;
    }
    jpeg_start_decompress(&d.info);

    const size_t rowLength = d.info.output_width;
    out.width = static_cast<int32_t>(d.info.output_width);
    out.height = static_cast<int32_t>(d.info.output_height);
    out.pixels.resize(rowLength * d.info.output_height);
    JSAMPARRAY cmykRow =
        cmyk ? (*d.info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&d.info), JPOOL_IMAGE,
                                           static_cast<JDIMENSION>(rowLength * 4), 1)
             : nullptr;
    while (d.info.output_scanline < d.info.output_height) {
        uint32_t* row = out.pixels.data() + size_t{d.info.output_scanline} * rowLength;
        if (cmyk) {
            jpeg_read_scanlines(&d.info, cmykRow, 1);
            for (size_t x = 0; x < rowLength; ++x) {
                row[x] = fromCmyk(cmykRow[0] + 4 * x, d.info.saw_Adobe_marker);
            }
        } else {
            auto* samples = reinterpret_cast<JSAMPROW>(row);
            jpeg_read_scanlines(&d.info, &samples, 1);
            for (size_t x = 0; x < rowLength; ++x) {
                row[x] &= 0x00FFFFFFu;  // the library leaves X undefined
            }
        }
    }
    // A file of several scans has been read in whole before the first row
    // came out, so a missing scan is known here.
    if (multipleScans && d.errors.dataRanOut && !everyScanPresent(&d.info, d.progress)) {
        out = {};
        status = codecFailure("truncated JPEG data");
        return false;
    }
    jpeg_finish_decompress(&d.info);
    return true;
}

struct Encoder {
    jpeg_compress_struct info{};
    ErrorManager errors{};
    unsigned char* buffer = nullptr;  // grown by the library with malloc
    unsigned long size = 0;
    ~Encoder() {
        jpeg_destroy_compress(&info);
        std::free(buffer);
    }
};

// As runDecoder: the frame a longjmp may land in holds nothing to destroy.
bool runEncoder(Encoder& e, std::span<const uint32_t> pixels, int32_t width, int32_t height) {
    if (setjmp(e.errors.jump)) {
        return false;
    }
    jpeg_create_compress(&e.info);
    jpeg_mem_dest(&e.info, &e.buffer, &e.size);
    e.info.image_width = static_cast<JDIMENSION>(width);
    e.info.image_height = static_cast<JDIMENSION>(height);
    e.info.input_components = 4;
    e.info.in_color_space = kWordColorSpace;
    jpeg_set_defaults(&e.info);
    jpeg_set_quality(&e.info, kQuality, TRUE);
    for (int c = 0; c < e.info.num_components; ++c) {
        e.info.comp_info[c].h_samp_factor = 1;
        e.info.comp_info[c].v_samp_factor = 1;
    }
    e.info.optimize_coding = TRUE;
    jpeg_start_compress(&e.info, TRUE);
    while (e.info.next_scanline < e.info.image_height) {
        const uint32_t* row = pixels.data() + size_t{e.info.next_scanline} * size_t(width);
        // The library only reads the row.
        auto* samples = reinterpret_cast<JSAMPROW>(const_cast<uint32_t*>(row));
        jpeg_write_scanlines(&e.info, &samples, 1);
    }
    jpeg_finish_compress(&e.info);
    return true;
}

class JpegCodec final : public ImageCodec {
public:
    std::string_view extension() const override { return "jpg"; }

    bool sniff(std::span<const uint8_t> bytes) const override {
        return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
    }

    CodecStatus decode(std::span<const uint8_t> bytes, const DecodeLimits& limits,
                       DecodedImage& out) const override {
        out = {};
        if (!sniff(bytes)) {
            return codecFailure("not a JPEG image");
        }
        Decoder decoder;
        installErrors(decoder.errors, decoder.info.err);
        CodecStatus status;
        if (!runDecoder(decoder, bytes, limits, out, status)) {
            out = {};
            return status.ok() ? codecFailure(reasonOf(decoder.errors, "invalid JPEG: ")) : status;
        }
        return {};
    }

    CodecStatus encode(std::span<const uint32_t> pixels, int32_t width, int32_t height,
                       std::vector<uint8_t>& out) const override {
        out.clear();
        if (CodecStatus status = checkEncodeInput(pixels, width, height); !status.ok()) {
            return status;
        }
        Encoder encoder;
        installErrors(encoder.errors, encoder.info.err);
        if (!runEncoder(encoder, pixels, width, height)) {
            return codecFailure(reasonOf(encoder.errors, "JPEG encoder: "));
        }
        out.assign(encoder.buffer, encoder.buffer + encoder.size);
        return {};
    }
};

}  // namespace

const ImageCodec& jpegCodec() {
    static const JpegCodec codec;
    return codec;
}

}  // namespace kestrel
