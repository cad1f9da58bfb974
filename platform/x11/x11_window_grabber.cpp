/*
 * Reads a window's pixels into a caller's buffer of 0x00RRGGBB words. grab() checks that the
 * window is viewable, clips the request to the window and to the screen, zero-fills the buffer
 * when clipping shrank it, then reads the visible part through shared memory and falls back to
 * XGetImage when that read fails. convertImage() turns either kind of image into the output
 * format. The SharedImage keeps one segment and image header between calls, and is dropped once
 * the server proves unable to attach the segment.
 */
#include "platform/x11/x11_window_grabber.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <bit>
#include <memory>

#include "platform/x11/x11_error_trap.h"

namespace kestrel {
namespace {

struct XImageDeleter {
    void operator()(XImage* image) const { XDestroyImage(image); }
};
using OwnedXImage = std::unique_ptr<XImage, XImageDeleter>;

// Right and bottom edges are summed in 64 bits so x + width cannot overflow; no overlap gives an
// empty Rect, e.g. {0,0,10,10} and {20,0,5,5} give right 10 <= left 20.
Rect intersect(Rect a, Rect b) {
    int32_t left = std::max(a.x, b.x);
    int32_t top = std::max(a.y, b.y);
    int32_t right = std::min(int64_t{a.x} + a.width, int64_t{b.x} + b.width);
    int32_t bottom = std::min(int64_t{a.y} + a.height, int64_t{b.y} + b.height);
    if (right <= left || bottom <= top) {
        return {};
    }
    return {left, top, right - left, bottom - top};
}

// One colour channel of a pixel value, scaled to 8 bits.
uint32_t channel(unsigned long pixel, unsigned long mask) {
    // A visual without this channel contributes 0 to it.
    if (mask == 0) {
        return 0;
    }
    // The mask's position and width locate the channel: a mask of 0xF800 gives shift 11 and 5
    // bits.
    int shift = std::countr_zero(mask);
    int bits = std::popcount(mask);
    unsigned long value = (pixel & mask) >> shift;
    // Wider channels keep their top 8 bits; narrower ones are scaled so their maximum maps to 255,
    // e.g. 5-bit 31 gives 31*255/31 = 255 and 16 gives 4080/31 = 131.
    if (bits >= 8) {
        return static_cast<uint32_t>(value >> (bits - 8));
    }
    return static_cast<uint32_t>(value * 255 / ((1ul << bits) - 1));
}

// Copies `image` into a picture `stride` words wide, starting at `out`.
void convertImage(XImage& image, const Visual& visual, uint32_t* out, size_t stride) {
    // The fast path needs 32-bit little-endian pixels on a little-endian host with 8-8-8 masks, so
    // each word already holds red, green and blue in place and only the top byte is cleared; any
    // other layout goes through XGetPixel one pixel at a time.
    const bool direct = image.bits_per_pixel == 32 && image.byte_order == LSBFirst &&
                        std::endian::native == std::endian::little && visual.red_mask == 0xFF0000 &&
                        visual.green_mask == 0xFF00 && visual.blue_mask == 0xFF;
    for (int y = 0; y < image.height; ++y) {
        // Output rows are `stride` words apart, which lets a clipped image land inside a wider
        // output picture.
        uint32_t* row = out + static_cast<size_t>(y) * stride;
        if (direct) {
            // Source rows are bytes_per_line apart, which may be more than width words.
            const auto* src = reinterpret_cast<const uint32_t*>(
                image.data + static_cast<ptrdiff_t>(y) * image.bytes_per_line);
            for (int x = 0; x < image.width; ++x) {
                row[x] = src[x] & 0x00FFFFFFu;
            }
            continue;
        }
        for (int x = 0; x < image.width; ++x) {
            unsigned long pixel = XGetPixel(&image, x, y);
            row[x] = channel(pixel, visual.red_mask) << 16 |
                     channel(pixel, visual.green_mask) << 8 | channel(pixel, visual.blue_mask);
        }
    }
}

}  // namespace

// One MIT-SHM segment shared with the server (mode 0600), grown when a grab
// needs more room and otherwise reused, with an image header over it.
struct X11WindowGrabber::SharedImage {
    explicit SharedImage(Display* display) : display_(display) {}
    ~SharedImage() {
        dropImage();
        releaseSegment();
    }
    SharedImage(const SharedImage&) = delete;
    SharedImage& operator=(const SharedImage&) = delete;

    // Reads `visible` (client coordinates) of the window into the segment;
    // nullptr when that failed.
    XImage* read(WindowId window, const XWindowAttributes& attributes, Rect visible) {
        // A new image header is made only when size or depth changes; otherwise the same header
        // and segment serve every grab.
        if (image_ == nullptr || image_->width != visible.width ||
            image_->height != visible.height || image_->depth != attributes.depth) {
            dropImage();
            // With null data, XShmCreateImage only sets up the layout; its bytes_per_line then
            // sizes the segment.
            image_ = XShmCreateImage(display_, attributes.visual,
                                     static_cast<unsigned>(attributes.depth), ZPixmap, nullptr,
                                     &segment_, static_cast<unsigned>(visible.width),
                                     static_cast<unsigned>(visible.height));
            if (image_ == nullptr ||
                !ensureSegment(static_cast<size_t>(image_->bytes_per_line) * visible.height)) {
                dropImage();
                return nullptr;
            }
            // The header points into the segment, which this object owns; dropImage() clears this
            // pointer before destroying the header.
            image_->data = segment_.shmaddr;
        }
        // An X error from the read, such as from a window that vanished, becomes a nullptr return
        // through the trap.
        X11ErrorTrap trap(display_);
        if (!XShmGetImage(display_, window, image_, visible.x, visible.y, AllPlanes) ||
            trap.failed()) {
            return nullptr;
        }
        return image_;
    }

    // Set when the server cannot use our memory at all (another host).
    bool unusable = false;

private:
    // A segment at least as large as needed is reused, so smaller grabs never reallocate; a larger
    // one replaces the old segment.
    bool ensureSegment(size_t bytes) {
        if (bytes_ >= bytes) {
            return true;
        }
        releaseSegment();
        int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        if (id < 0) {
            return false;
        }
        void* address = shmat(id, nullptr, 0);
        // shmat reports failure as (void*)-1, not nullptr; the id is then removed at once so no
        // segment is left behind.
        if (address == reinterpret_cast<void*>(-1)) {
            shmctl(id, IPC_RMID, nullptr);
            return false;
        }
        segment_.shmid = id;
        segment_.shmaddr = static_cast<char*>(address);
        segment_.readOnly = False;
        X11ErrorTrap trap(display_);
        // XShmAttach is only queued, so failed() waits for the server's answer to learn whether
        // the attach worked.
        bool attached = XShmAttach(display_, &segment_) && !trap.failed();
        // Marked for removal once the server holds it too: the segment then
        // goes when both sides detach, even if this process ends abruptly.
        shmctl(id, IPC_RMID, nullptr);
        if (!attached) {
            shmdt(address);
            segment_ = {};
            // Only an attach failure marks the grabber's shared path unusable; a failed allocation
            // above leaves it for the next grab to try.
            unusable = true;
            return false;
        }
        bytes_ = bytes;
        return true;
    }

    // A zero size means no segment is attached.
    void releaseSegment() {
        if (bytes_ == 0) {
            return;
        }
        XShmDetach(display_, &segment_);
        // XSync makes the server detach before the memory is unmapped here.
        XSync(display_, False);
        shmdt(segment_.shmaddr);
        segment_ = {};
        bytes_ = 0;
    }

    void dropImage() {
        if (image_ != nullptr) {
            image_->data = nullptr;  // the segment is not Xlib's to free
            XDestroyImage(image_);
            image_ = nullptr;
        }
    }

    Display* display_;
    XShmSegmentInfo segment_{};
    size_t bytes_ = 0;
    XImage* image_ = nullptr;
};

// Without the extension shared_ stays null and every grab uses XGetImage.
X11WindowGrabber::X11WindowGrabber(X11Display& display, bool allowShm) : display_(display) {
    if (allowShm && XShmQueryExtension(display_.get())) {
        shared_ = std::make_unique<SharedImage>(display_.get());
    }
}

X11WindowGrabber::~X11WindowGrabber() = default;

bool X11WindowGrabber::grab(WindowId window, Rect area, std::span<uint32_t> out) {
    // Negative sizes and a too-small buffer are refused before any request; an empty area still
    // needs a viewable window and then returns true without copying.
    if (window == kNoWindow || area.width < 0 || area.height < 0 ||
        out.size() < static_cast<size_t>(area.width) * static_cast<size_t>(area.height)) {
        return false;
    }
    Display* d = display_.get();
    X11ErrorTrap trap(d);
    XWindowAttributes attributes{};
    // Only a viewable InputOutput window has pixels to read; an unmapped or InputOnly window
    // returns false.
    if (!XGetWindowAttributes(d, window, &attributes) || trap.failed() ||
        attributes.map_state != IsViewable || attributes.c_class != InputOutput) {
        return false;
    }
    int originX = 0;
    int originY = 0;
    Window child = 0;
    // The window's origin on the root is needed to clip to the screen: a window at x = -50 keeps
    // only client columns from 50 on.
    if (!XTranslateCoordinates(d, window, display_.root(), 0, 0, &originX, &originY, &child) ||
        trap.failed()) {
        return false;
    }
    // X refuses to read what lies outside the window or off the screen.
    Size screen = display_.screenSize();
    Rect visible = intersect(area, {0, 0, attributes.width, attributes.height});
    visible = intersect(visible, {-originX, -originY, screen.width, screen.height});
    // Zeros are written only when some part is clipped, so a full grab writes each word just once.
    if (visible.width != area.width || visible.height != area.height) {
        std::fill_n(out.begin(), static_cast<size_t>(area.width) * area.height, 0u);
    }
    // An empty overlap has width 0, and the buffer is then already all zeros.
    if (visible.width == 0) {
        return true;
    }
    // The visible part starts at its offset inside `area`, e.g. area {0,0,100,80} with visible
    // {0,10,100,70} starts 10 rows down, at word 1000.
    uint32_t* target =
        out.data() + static_cast<size_t>(visible.y - area.y) * area.width + (visible.x - area.x);
    const auto stride = static_cast<size_t>(area.width);
    if (shared_ != nullptr) {
        if (XImage* image = shared_->read(window, attributes, visible)) {
            convertImage(*image, *attributes.visual, target, stride);
            return true;
        }
        // A read failure of any other kind keeps shared memory for later grabs and retries this
        // one with XGetImage.
        if (shared_->unusable) {
            shared_.reset();
        }
    }
    OwnedXImage image(XGetImage(d, window, visible.x, visible.y,
                                static_cast<unsigned>(visible.width),
                                static_cast<unsigned>(visible.height), AllPlanes, ZPixmap));
    // The trap also catches a window that vanished between the attribute query and this read.
    if (image == nullptr || trap.failed()) {
        return false;
    }
    convertImage(*image, *attributes.visual, target, stride);
    return true;
}

std::optional<Rect> X11WindowGrabber::grabClientArea(WindowId window, std::span<uint32_t> out) {
    // clientRect supplies the client size for the grab and the screen position that is returned.
    std::optional<Rect> client = clientRect(display_, window);
    if (!client || client->width <= 0) {
        return std::nullopt;
    }
    // Height is cut to the rows `out` can hold, e.g. an 800x600 client with 400000 words gets 500
    // rows; zero width was refused above, which keeps this division defined.
    client->height = static_cast<int32_t>(
        std::min<size_t>(static_cast<size_t>(client->height), out.size() / client->width));
    if (!grab(window, {0, 0, client->width, client->height}, out)) {
        return std::nullopt;
    }
    return client;
}

}  // namespace kestrel
