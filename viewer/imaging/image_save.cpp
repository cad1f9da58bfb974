// Writing the pixels as BMP, JPEG, TGA or PNG, chosen by the path's last
// three characters. The file is written whole beside the target and renamed
// over it, so a failed save leaves any earlier file as it was.

#include "platform/dialogs/dialogs.h"
#include "shared/file_io.h"
#include "viewer/imaging/codecs/image_codec.h"
#include "viewer/imaging/file_extension.h"
#include "viewer/imaging/image_buffer.h"

namespace kestrel {
namespace {

// Shown when the picture cannot be encoded (the same text as for reading).
constexpr const char* kCannotEncode = "D3DXCreateTextureFromFile error";
constexpr const char* kCannotWrite = "Can not write image file.";

}  // namespace

int32_t ImageBuffer::saveImageFile(const std::string& targetPath) const {
    const std::string extension = lastThreeLower(targetPath);
    if (!hasPixels()) {
        return 0;
    }
    const ImageCodec* codec = codecForExtension(extension);
    if (!codec) {
        return 0;
    }
    std::vector<uint8_t> bytes;
    if (CodecStatus status = codec->encode(pixels, width, height, bytes); !status.ok()) {
        dialogs().showMessage(kCannotEncode, targetPath + ": " + status.reason);
        return 0;
    }
    std::string error;
    if (!writeFileAtomically(targetPath, bytes, error)) {
        dialogs().showMessage(kCannotWrite, error);
        return 0;
    }
    return 1;
}

}  // namespace kestrel
