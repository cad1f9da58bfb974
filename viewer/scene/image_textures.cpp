/*
 * Keeps one GL texture per image in each rendering context, in the current context's `textures`
 * map keyed by image id, with the texture's name and the pixel version and size of its last
 * upload. bindImageTexture finds or makes the entry, binds it, and uploads only when the recorded
 * version or size no longer matches the image. deleteTexturesOfRemovedImages walks the same map
 * and deletes the textures whose image id the scene no longer finds.
 */
#include "viewer/scene/image_textures.h"

#include "viewer/scene/scene.h"

namespace kestrel {
namespace {

// glGenTextures leaves the name untouched when it cannot run (no context).
constexpr GLuint kNoTextureName = static_cast<GLuint>(-1);

// Pixel words are the bytes R, G, B, 0 in memory, rows top first.
void sendPixels(const ImageBuffer& image, const ContextTexture& texture, const GlApi& gl) {
    // The recorded size is that of the last upload, written by the caller after this returns, so a
    // match means the storage already has this shape and only needs new contents.
    if (texture.width == image.width && texture.height == image.height) {
        gl.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, image.width, image.height, GL_RGBA,
                           GL_UNSIGNED_BYTE, image.pixels.data());
    } else {
        gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width, image.height, 0, GL_RGBA,
                        GL_UNSIGNED_BYTE, image.pixels.data());
    }
}

}  // namespace

bool bindImageTexture(const ImageBuffer& image, ContextList& contexts, const GlApi& gl) {
    gl.glEnable(GL_TEXTURE_2D);
    ContextEntry* context = contexts.current();
    if (context == nullptr) {
        return false;
    }
    // try_emplace inserts a default entry only when the id is absent; `added` says the texture
    // still has to be made.
    const auto [found, added] = context->textures.try_emplace(image.id);
    ContextTexture& texture = found->second;
    if (added) {
        GLuint name = kNoTextureName;
        gl.glGenTextures(1, &name);
        // The name still holding the sentinel means glGenTextures did not run; dropping the entry
        // makes the next call try again instead of keeping a made-looking entry with no texture.
        if (name == kNoTextureName) {
            context->textures.erase(found);
            return false;
        }
        texture.name = name;
        gl.glBindTexture(GL_TEXTURE_2D, name);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    } else {
        gl.glBindTexture(GL_TEXTURE_2D, texture.name);
        // Size is checked along with the version, so a resized image is uploaded again even at the
        // same version.
        if (texture.version == image.pixelVersion() && texture.width == image.width &&
            texture.height == image.height) {
            return true;
        }
    }
    // Reached for a new texture or a stale one, with that texture already bound, so the upload
    // goes to it.
    sendPixels(image, texture, gl);
    texture.version = image.pixelVersion();
    texture.width = image.width;
    texture.height = image.height;
    return true;
}

void deleteTexturesOfRemovedImages(Scene& scene, const GlApi& gl) {
    ContextEntry* context = scene.contextList().current();
    if (context == nullptr) {
        return;
    }
    // erase hands back the next entry, so the iterator advances only for kept entries.
    for (auto entry = context->textures.begin(); entry != context->textures.end();) {
        if (scene.findImage(entry->first) == nullptr) {
            const GLuint name = entry->second.name;
            gl.glDeleteTextures(1, &name);
            entry = context->textures.erase(entry);
        } else {
            ++entry;
        }
    }
}

}  // namespace kestrel
