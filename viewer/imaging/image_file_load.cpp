// Loading an image file straight into the buffer: the bytes are read whole
// and handed to the codec that recognises them.

#include "platform/dialogs/dialogs.h"
#include "shared/file_io.h"
#include "viewer/imaging/codecs/image_codec.h"
#include "viewer/imaging/file_extension.h"
#include "viewer/imaging/image_buffer.h"

namespace kestrel {
namespace {

// The message users have always seen when an image file cannot be read.
constexpr const char* kUnreadableImage = "D3DXCreateTextureFromFile error";
// Twice the largest 32-bit BMP of the largest picture accepted.
constexpr uint64_t kMaxImageFileBytes = uint64_t{512} << 20;

// Reads and decodes the file; on failure the reason has gone to dialogs().
bool readImageFile(const std::string& path, DecodedImage& image) {
    std::string error;
    if (!decodeImageFile(path, image, error)) {
        dialogs().showMessage(kUnreadableImage, error);
        return false;
    }
    return true;
}

}  // namespace

bool decodeImageFile(const std::string& path, DecodedImage& image, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!readFileBytes(path, kMaxImageFileBytes, bytes, error)) {
        return false;
    }
    CodecStatus status = decodeImage(bytes, lastThreeLower(path), DecodeLimits{}, image);
    if (!status.ok()) {
        error = path + ": " + status.reason;
        return false;
    }
    return true;
}

bool ImageBuffer::loadImageFile(const std::string& givenPath) {
    if (source == ImageSource::WindowCapture) {
        return grabWindowImage(*this) != GrabResult::NoWindow;
    }
    const std::string newPath = givenPath;  // the argument may be this->path
    const std::string extension = lastThreeLower(newPath);
    if (extension == "drp") {
        return loadPeerImage(newPath);
    }
    pixels = {};
    width = 0;
    height = 0;
    path.clear();
    markPixelsChanged();

    DecodedImage image;
    if (!readImageFile(newPath, image)) {
        return false;
    }
    pixels = std::move(image.pixels);
    width = image.width;
    height = image.height;
    markPixelsChanged();
    path = newPath;
    return true;
}

bool ImageBuffer::reloadImageFile(const std::string& givenPath) {
    const std::string extension = lastThreeLower(givenPath);
    if (source != ImageSource::File || extension == "drp") {
        return loadImageFile(givenPath);
    }
    DecodedImage image;
    if (!readImageFile(givenPath, image)) {
        return false;
    }
    pixels = std::move(image.pixels);
    width = image.width;
    height = image.height;
    markPixelsChanged();
    path = givenPath;
    return true;
}

}  // namespace kestrel
