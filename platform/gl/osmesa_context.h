#pragma once
// Headless OpenGL through Mesa's off-screen renderer. libOSMesa is loaded
// privately (RTLD_LOCAL) on first use, so its own gl* symbols never
// interpose on the libGL that Qt brings; the GL table is filled through
// OSMesaGetProcAddress.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gl/context_list.h"
#include "platform/gl/gl_api.h"

namespace kestrel {

// The colour buffer a context draws into: RGBA bytes, bottom row first (as
// OSMesa lays them out). Given to the factory as the GlSurface.
class OsMesaSurface {
public:
    static constexpr int32_t kMaxSide = 16384;

    OsMesaSurface() = default;
    // Releases the current context first when it draws into this buffer, so
    // that no later flush writes into freed memory.
    ~OsMesaSurface();
    OsMesaSurface(const OsMesaSurface&) = delete;
    OsMesaSurface& operator=(const OsMesaSurface&) = delete;

    // New buffer of width x height black pixels (same release rule as the
    // destructor). False, and no change, unless both sides are 1..kMaxSide.
    bool resize(int32_t width, int32_t height);

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    uint8_t* buffer() { return pixels_.data(); }

    // The buffer's pixels, rows top first; call after glFinish.
    std::vector<uint8_t> pixelsTopFirst() const;

private:
    std::vector<uint8_t> pixels_;
    int32_t width_ = 0;
    int32_t height_ = 0;
};

class OsMesaContextFactory : public GlContextFactory {
public:
    // The one factory of the process. It is never destroyed: context lists
    // keep a pointer to it until their scene goes, which may be at exit.
    static OsMesaContextFactory& instance();

    // Loads libOSMesa and resolves the GL table (once). False with a reason
    // when the library or one of its entry points is missing.
    bool load(std::string& error);
    // Valid after a successful load().
    const GlApi& api() const { return api_; }
    // OSMesaGetProcAddress, for GL entry points outside the table; nullptr
    // before a successful load().
    GlProc procAddress(const char* name) const;

    // OSMesa has no pixel format to set: colour and depth are chosen per context.
    void setPixelFormat(GlSurface surface) override;
    // RGBA with the deepest depth buffer granted (32 bits asked for first).
    GlContext createContext(GlSurface surface) override;
    // surface is an OsMesaSurface*; (nullptr, nullptr) releases. A context
    // that cannot be bound (no buffer) leaves nothing current.
    void makeCurrent(GlSurface surface, GlContext context) override;
    void deleteContext(GlContext context) override;

    // Releases the current context when it draws into `surface`.
    void forgetSurface(const OsMesaSurface* surface);

private:
    OsMesaContextFactory() = default;
    void release();

    GlApi api_;
    const OsMesaSurface* boundSurface_ = nullptr;
};

}  // namespace kestrel
