/*
 * Loads libOSMesa once per process with dlopen and dlsym, keeps its four entry points in a
 * function-local static, and builds the context factory on them. OsMesaSurface owns the RGBA byte
 * buffer that a context draws into, and every resize or destruction asks the single factory to
 * release a context bound to it. The factory records that surface in boundSurface_ so that
 * forgetSurface and release can unbind it. load must succeed before api() is used; the other
 * methods do nothing or return nullptr when the library failed to load.
 */
#include "platform/gl/osmesa_context.h"

#include <GL/osmesa.h>
#include <dlfcn.h>

#include <cstring>

namespace kestrel {
namespace {

// The library is opened by this exact file name, which also appears in every error text.
constexpr const char* kLibraryName = "libOSMesa.so.8";

// The entry points of libOSMesa itself, found once with dlsym.
struct OsMesaLibrary {
    decltype(&::OSMesaCreateContextExt) createContextExt = nullptr;
    decltype(&::OSMesaMakeCurrent) makeCurrent = nullptr;
    decltype(&::OSMesaDestroyContext) destroyContext = nullptr;
    decltype(&::OSMesaGetProcAddress) getProcAddress = nullptr;
    bool loaded = false;
    std::string error;
};

template <typename Function>
bool findSymbol(void* handle, const char* name, Function& function, std::string& error) {
    void* symbol = dlsym(handle, name);
    if (symbol == nullptr) {
        error = std::string(kLibraryName) + " has no " + name;
        return false;
    }
    // POSIX guarantees that dlsym's object pointer converts to a function pointer.
    std::memcpy(&function, &symbol, sizeof function);
    return true;
}

OsMesaLibrary loadLibrary() {
    OsMesaLibrary library;
    // The handle is kept for the life of the process: Mesa's driver threads
    // may outlive any context.
    void* handle = dlopen(kLibraryName, RTLD_LOCAL | RTLD_NOW);
    if (handle == nullptr) {
        const char* reason = dlerror();
        library.error = std::string("cannot load ") + kLibraryName + ": " +
                        (reason != nullptr ? reason : "unknown error");
        return library;
    }
    // The && chain stops at the first missing symbol, so `error` names that one and loaded stays
    // false.
    library.loaded =
        findSymbol(handle, "OSMesaCreateContextExt", library.createContextExt, library.error) &&
        findSymbol(handle, "OSMesaMakeCurrent", library.makeCurrent, library.error) &&
        findSymbol(handle, "OSMesaDestroyContext", library.destroyContext, library.error) &&
        findSymbol(handle, "OSMesaGetProcAddress", library.getProcAddress, library.error);
    return library;
}

const OsMesaLibrary& library() {
    // A function-local static: it is loaded on the first call, initialised once even when first
    // reached from several threads, and never retried after a failure.
    static const OsMesaLibrary loaded = loadLibrary();
    return loaded;
}

}  // namespace

OsMesaSurface::~OsMesaSurface() {
    OsMesaContextFactory::instance().forgetSurface(this);
}

bool OsMesaSurface::resize(int32_t width, int32_t height) {
    // Checked before anything changes, so a rejected size leaves the buffer and the binding as
    // they were.
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
        return false;
    }
    // Unbinds first, because assign may move the buffer, and a context still bound would keep the
    // old address.
    OsMesaContextFactory::instance().forgetSurface(this);
    pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    width_ = width;
    height_ = height;
    return true;
}

std::vector<uint8_t> OsMesaSurface::pixelsTopFirst() const {
    std::vector<uint8_t> flipped(pixels_.size());
    const size_t rowBytes = static_cast<size_t>(width_) * 4;
    for (int32_t row = 0; row < height_; ++row) {
        // Row 0 of the result is the last stored row: with height 3, stored rows 2, 1 and 0 are
        // copied in that order.
        const size_t source = static_cast<size_t>(height_ - 1 - row) * rowBytes;
        std::memcpy(flipped.data() + static_cast<size_t>(row) * rowBytes, pixels_.data() + source,
                    rowBytes);
    }
    return flipped;
}

OsMesaContextFactory& OsMesaContextFactory::instance() {
    // Allocated and never deleted, so the factory is still alive during static destruction at
    // exit.
    static OsMesaContextFactory* const factory = new OsMesaContextFactory;
    return *factory;
}

bool OsMesaContextFactory::load(std::string& error) {
    const OsMesaLibrary& lib = library();
    if (!lib.loaded) {
        error = lib.error;
        return false;
    }
    // glBegin stands for the whole table, since resolveGlApi fills either every entry or none.
    if (api_.glBegin != nullptr) {
        return true;
    }
    std::string missing;
    // Every name goes through OSMesaGetProcAddress, so no entry binds to another libGL loaded in
    // the process.
    const auto resolve = [&lib](const char* name) -> GlProc { return lib.getProcAddress(name); };
    if (!resolveGlApi(api_, resolve, missing)) {
        error = std::string(kLibraryName) + " does not provide " + missing;
        return false;
    }
    return true;
}

GlProc OsMesaContextFactory::procAddress(const char* name) const {
    const OsMesaLibrary& lib = library();
    return lib.loaded ? lib.getProcAddress(name) : nullptr;
}

void OsMesaContextFactory::setPixelFormat(GlSurface) {}

GlContext OsMesaContextFactory::createContext(GlSurface) {
    const OsMesaLibrary& lib = library();
    if (!lib.loaded) {
        return nullptr;
    }
    // Tries 32, then 24, then 16 depth bits and keeps the first context made; it asks for no
    // stencil or accumulation bits and shares with no other context.
    for (const GLint depthBits : {32, 24, 16}) {
        if (OSMesaContext context = lib.createContextExt(OSMESA_RGBA, depthBits, 0, 0, nullptr)) {
            return context;
        }
    }
    return nullptr;
}

void OsMesaContextFactory::makeCurrent(GlSurface surface, GlContext context) {
    const OsMesaLibrary& lib = library();
    if (!lib.loaded) {
        return;
    }
    auto* target = static_cast<OsMesaSurface*>(surface);
    // A surface not yet resized has width 0 and no buffer to draw into, so nothing is left
    // current.
    if (target == nullptr || context == nullptr || target->width() == 0) {
        release();
        return;
    }
    // GL_UNSIGNED_BYTE matches the four bytes per pixel that the surface allocates.
    if (lib.makeCurrent(static_cast<OSMesaContext>(context), target->buffer(), GL_UNSIGNED_BYTE,
                        target->width(), target->height())) {
        boundSurface_ = target;
    } else {
        release();
    }
}

void OsMesaContextFactory::deleteContext(GlContext context) {
    const OsMesaLibrary& lib = library();
    if (lib.loaded && context != nullptr) {
        lib.destroyContext(static_cast<OSMesaContext>(context));
    }
}

void OsMesaContextFactory::forgetSurface(const OsMesaSurface* surface) {
    // Compared by address only; a surface other than the bound one leaves the current context
    // alone.
    if (surface != nullptr && surface == boundSurface_) {
        release();
    }
}

void OsMesaContextFactory::release() {
    const OsMesaLibrary& lib = library();
    if (lib.loaded) {
        lib.makeCurrent(nullptr, nullptr, 0, 0, 0);
    }
    // Cleared even when the library is not loaded.
    boundSurface_ = nullptr;
}

}  // namespace kestrel
