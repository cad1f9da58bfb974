/*
 * Keeps one rendering context per view id and size. activateContext reuses an entry whose id and
 * size both match. Otherwise it creates a context through the factory and either swaps it into the
 * entry that has that id or appends a new entry. currentId_ records which entry was last made
 * current, current() looks it up by id, and releaseAll unbinds and deletes every context.
 */
#include "platform/gl/context_list.h"

namespace kestrel {

int32_t ContextList::activateContext(GlContextFactory& factory, GlSurface surface, int32_t id,
                                     int32_t width, int32_t height) {
    for (const ContextEntry& entry : entries_) {
        // An exact match is bound again without a new context; when that entry holds nullptr,
        // currentId_ stays 0.
        if (entry.id == id && entry.width == width && entry.height == height) {
            factory.makeCurrent(surface, entry.context);
            currentId_ = entry.context != nullptr ? id : 0;
            return id;
        }
    }

    // Reached only when no entry has both the id and the size: for example id 3 at 800x600 when
    // its entry was made at 640x480.
    factory.setPixelFormat(surface);
    GlContext created = factory.createContext(surface);

    int32_t result = id;
    ContextEntry* existing = nullptr;
    for (ContextEntry& entry : entries_) {
        if (entry.id == id) {
            existing = &entry;
            break;
        }
    }
    if (existing) {
        // A new client size: the old context is released from current before it goes.
        existing->width = width;
        existing->height = height;
        existing->factory->makeCurrent(nullptr, nullptr);
        existing->factory->deleteContext(existing->context);
        existing->context = created;
        existing->factory = &factory;
        existing->textures.clear();
    } else {
        // An id that no entry holds, 0 included, gets a fresh one here, so the caller must keep
        // the returned value.
        result = nextContextId_++;
        entries_.push_back({result, created, width, height, &factory, {}});
    }
    factory.makeCurrent(surface, created);
    currentId_ = created != nullptr ? result : 0;
    return result;
}

ContextEntry* ContextList::current() {
    for (ContextEntry& entry : entries_) {
        if (entry.id == currentId_) {
            return &entry;
        }
    }
    return nullptr;
}

void ContextList::releaseAll() {
    currentId_ = 0;
    if (entries_.empty()) {
        return;
    }
    // The release goes through the first entry's factory only, and the deletes then follow for
    // every entry in list order.
    entries_.front().factory->makeCurrent(nullptr, nullptr);
    for (ContextEntry& entry : entries_) {
        entry.factory->deleteContext(entry.context);
    }
    entries_.clear();
}

}  // namespace kestrel
