#pragma once
// The scene's list of OpenGL rendering contexts. A context is bound to one
// client size: when a view's size changes its context is replaced by a new
// one under the same id. The actual context calls go through a
// GlContextFactory (Qt's context classes in the viewer, OSMesa headless, a
// recording one in tests).

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace kestrel {

// What a context is made for and made current on (a window or an off-screen
// buffer); meaning is the factory's.
using GlSurface = void*;
using GlContext = void*;

class GlContextFactory {
public:
    virtual ~GlContextFactory() = default;
    // Chooses and sets the fixed pixel format (24-bit RGBA colour, 32-bit
    // depth request, double buffering) on the surface.
    virtual void setPixelFormat(GlSurface surface) = 0;
    // May return nullptr on failure; making nullptr current then releases.
    virtual GlContext createContext(GlSurface surface) = 0;
    // (nullptr, nullptr) releases whatever context is current.
    virtual void makeCurrent(GlSurface surface, GlContext context) = 0;
    virtual void deleteContext(GlContext context) = 0;
};

// A texture object made in one context and what it was last filled with:
// the version and size of its owner's pixels.
struct ContextTexture {
    uint32_t name = 0;
    uint64_t version = 0;
    int32_t width = 0;
    int32_t height = 0;
};

struct ContextEntry {
    int32_t id = 0;
    GlContext context = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    GlContextFactory* factory = nullptr;
    // The context's texture objects by owner id (an image id). Texture
    // objects die with their context, so these go with it: emptied when the
    // context is replaced, dropped with the entry.
    std::unordered_map<int32_t, ContextTexture> textures;
};

class ContextList {
public:
    ContextList() = default;
    ~ContextList() { releaseAll(); }
    ContextList(const ContextList&) = delete;
    ContextList& operator=(const ContextList&) = delete;

    // Makes the context for (id, width, height) current on `surface`,
    // creating it (new id from nextContextId, which starts at 1) or replacing
    // the entry of that id made for another size. Returns the id to keep.
    int32_t activateContext(GlContextFactory& factory, GlSurface surface, int32_t id, int32_t width,
                            int32_t height);

    // Releases the current context, deletes every context in list order and
    // empties the list.
    void releaseAll();

    const std::vector<ContextEntry>& entries() const { return entries_; }

    // The entry whose context the last activateContext made current; nullptr
    // before any, after releaseAll, or when that context could not be made.
    ContextEntry* current();

private:
    std::vector<ContextEntry> entries_;
    int32_t nextContextId_ = 1;
    int32_t currentId_ = 0;  // 0: none
};

}  // namespace kestrel
