#pragma once
// The one image record: used as a mesh's sculpt map and as its texture.
// Pixel words hold red in bits 0-7, green 8-15, blue 16-23 and zero in
// 24-31 (bytes R, G, B, 0 in memory); rows top first, no padding.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "shared/geometry.h"
#include "viewer/imaging/codecs/image_codec.h"

namespace kestrel {

enum class ImageSource : int32_t { File = 0, WindowCapture = 1, PeerImage = 2 };

// The region of a foreign window that a capture texture follows.
struct CaptureTarget {
    uint32_t window = 0;  // X11 window id, 0 for none
    std::string title;    // UTF-8; used to find the window again
    Rect area;            // the region in the window's client coordinates
};

class ImageBuffer;

// What a grab of a capture image's window found. The values are the ones the
// capture flow has always reported (0..3).
enum class GrabResult : int32_t {
    NoWindow = 0,   // the window is gone
    Grabbed = 1,    // the pixels were renewed
    Minimised = 2,  // the window is minimised; the pixels are kept
    // The window takes no input; the pixels are kept. X11 has no such state
    // for a top-level window, so the desktop grab never reports it.
    Disabled = 3,
};

// Fills a capture image from its foreign window (the X11 layer in the viewer,
// a scripted one in tests). Handed to each capture image; never owned by it.
class CaptureSource {
public:
    virtual ~CaptureSource() = default;
    virtual GrabResult grabWindowImage(ImageBuffer& image) = 0;
};

inline constexpr int32_t kPeerImageSide = 64;

// Exchanges bits 0-7 with 16-23 and clears 24-31: between the pixel-word
// order and the native device order (blue in the low byte). Its own inverse
// on words whose top byte is zero.
inline uint32_t swapRedBlue(uint32_t word) {
    return ((word & 0xFFu) << 16) | (word & 0xFF00u) | ((word >> 16) & 0xFFu);
}

class ImageBuffer {
public:
    ImageBuffer();  // takes the next object id; named "tex %d"

    // Every write of `pixels` (or of the size) ends with markPixelsChanged:
    // the display keeps each image's texture on the graphics side and sends
    // the pixels again only when this stamp moved. Stamps come from one
    // process-wide sequence, so no two writes of any images share one; 0
    // means never written.
    uint64_t pixelVersion() const { return pixelVersion_; }
    void markPixelsChanged();

    int32_t id;
    std::string name;
    std::string path;              // where the pixels were last loaded from
    std::vector<uint32_t> pixels;  // empty: no pixels
    int32_t width = 0;
    int32_t height = 0;
    std::unique_ptr<CaptureTarget> captureTarget;
    CaptureSource* captureSource = nullptr;  // grabs for a WindowCapture image; not owned
    const uint32_t* peerPixels = nullptr;  // 64 x 64 device-order words of a peer record; not owned
    ImageSource source = ImageSource::File;

    bool hasPixels() const { return !pixels.empty(); }

    // Replaces the pixels by width x height zero words; width and height
    // fields are left to the caller.
    void allocatePixels(int32_t width, int32_t height);

    // Loads TGA, JPEG, BMP or PNG (or, for a path ending in "drp" in any
    // case, the peer picture). On failure: no pixels, size 0, empty path, a
    // message through dialogs(), false.
    bool loadImageFile(const std::string& path);
    // Reads a File image's file again. Unlike a first load, a failure keeps
    // the pixels, size and path the image had (the reason still goes through
    // dialogs()), so that a mesh whose file has gone stays as it was and a
    // saved project still names the file.
    bool reloadImageFile(const std::string& path);
    bool loadPeerImage(const std::string& path);
    // 1 when the peer picture was copied, else 0.
    int32_t copyPeerPixels();
    // Renews the pixels from the image's own source; the result of the
    // capture grab (as its 0..3 value), of copyPeerPixels, or of
    // reloadImageFile (1/0).
    int32_t refreshImage(const std::string& path);

    // Replaces the pixels by a bicubic resample of the new size; nothing
    // without pixels.
    void resampleBicubic(int32_t newWidth, int32_t newHeight);
    // Writes bmp, jpg, tga or png by the lower-cased last three characters
    // of the path; 1 when an encoder ran, 0 otherwise.
    int32_t saveImageFile(const std::string& path) const;

private:
    uint64_t pixelVersion_ = 0;
};

// Reads and decodes a TGA, JPEG, BMP or PNG file, showing no message: false
// with a one-line reason that names the file.
bool decodeImageFile(const std::string& path, DecodedImage& image, std::string& error);

// The image's capture source's grab (marking the pixels changed when it
// grabbed); NoWindow without a source.
GrabResult grabWindowImage(ImageBuffer& image);
// NoWindow unless the source is WindowCapture; else the grab's result,
// turning the image into a File image without capture target (and source)
// when the window is gone.
GrabResult refreshCapture(ImageBuffer& image);

}  // namespace kestrel
