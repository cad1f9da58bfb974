/*
 * Keeps each image's pixels in step with where they come from: a file, a 64 x 64 peer picture or a
 * foreign window grabbed through the image's capture source. refreshImage chooses the path by
 * `source`. Every path that writes pixels or size ends in markPixelsChanged. When a capture grab
 * reports NoWindow, refreshCapture turns the image into a File image that keeps its last pixels.
 */
#include "viewer/imaging/image_buffer.h"

#include <algorithm>
#include <atomic>

#include "shared/object_counter.h"

namespace kestrel {

ImageBuffer::ImageBuffer() : id(takeObjectId()), name("tex " + std::to_string(id)) {}

void ImageBuffer::markPixelsChanged() {
    // One counter for the whole process, shared by all images. The first stamp handed out is 1, so
    // 0 keeps meaning "never written".
    static std::atomic<uint64_t> lastStamp{0};
    pixelVersion_ = ++lastStamp;
}

void ImageBuffer::allocatePixels(int32_t newWidth, int32_t newHeight) {
    pixels.clear();
    if (newWidth > 0 && newHeight > 0) {
        pixels.assign(static_cast<size_t>(newWidth) * static_cast<size_t>(newHeight), 0u);
    }
    markPixelsChanged();
}

bool ImageBuffer::loadPeerImage(const std::string& newPath) {
    pixels.clear();
    width = 0;
    height = 0;
    path.clear();
    markPixelsChanged();
    if (!peerPixels) {
        return false;
    }
    // Set before copying, because copyPeerPixels returns 0 for any other source.
    source = ImageSource::PeerImage;
    copyPeerPixels();
    path = newPath;
    return true;
}

int32_t ImageBuffer::copyPeerPixels() {
    if (source != ImageSource::PeerImage || !peerPixels) {
        return 0;
    }
    constexpr size_t kCount = static_cast<size_t>(kPeerImageSide) * kPeerImageSide;
    // The array is reallocated only when the count differs (64 x 64 = 4096 words); otherwise it is
    // overwritten in place.
    if (pixels.size() != kCount) {
        allocatePixels(kPeerImageSide, kPeerImageSide);
    }
    std::transform(peerPixels, peerPixels + kCount, pixels.begin(), swapRedBlue);
    width = kPeerImageSide;
    height = kPeerImageSide;
    markPixelsChanged();
    return 1;
}

int32_t ImageBuffer::refreshImage(const std::string& fromPath) {
    switch (source) {
        case ImageSource::WindowCapture:
            // The grab's 0..3 value, so Grabbed gives 1, the same success value as the other
            // branches.
            return static_cast<int32_t>(refreshCapture(*this));
        case ImageSource::PeerImage:
            return copyPeerPixels();
        case ImageSource::File:
            break;
    }
    return reloadImageFile(fromPath) ? 1 : 0;
}

GrabResult grabWindowImage(ImageBuffer& image) {
    if (!image.captureSource) {
        return GrabResult::NoWindow;
    }
    const GrabResult result = image.captureSource->grabWindowImage(image);
    if (result == GrabResult::Grabbed) {
        // The stamp moves whenever any source reports Grabbed, whether or not that source marked
        // it itself.
        image.markPixelsChanged();
    }
    return result;
}

GrabResult refreshCapture(ImageBuffer& image) {
    if (image.source != ImageSource::WindowCapture) {
        return GrabResult::NoWindow;
    }
    GrabResult result = grabWindowImage(image);
    // Minimised and Disabled keep the capture target and source, so a later tick can grab again.
    if (result == GrabResult::NoWindow) {
        // The window is gone for good: keep the last pixels as a plain image.
        image.source = ImageSource::File;
        image.captureTarget.reset();
        image.captureSource = nullptr;
    }
    return result;
}

}  // namespace kestrel
