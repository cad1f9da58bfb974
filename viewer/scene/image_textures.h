#pragma once
// The texture objects of the scene's images, one per image and rendering
// context, shared by every mesh that uses the image as its texture. The
// pixels are sent when the object is made and again only when the image's
// pixel version moved since, so an unchanged scene costs no uploads while a
// live capture's grab still shows at the next paint. The bookkeeping lives in
// the context's entry of the scene's context list and goes with the context.

#include "platform/gl/context_list.h"
#include "platform/gl/gl_api.h"
#include "viewer/imaging/image_buffer.h"

namespace kestrel {

class Scene;

// Switches texturing on and binds the image's texture object in the current
// context of `contexts`, making it or sending the pixels first when needed
// (filter and wrap as set when made; a new size replaces the storage, the same
// size is overwritten in place). The image must hold width x height pixels.
// False, nothing bound, when no context of the list is current or GL gave no
// texture name.
bool bindImageTexture(const ImageBuffer& image, ContextList& contexts, const GlApi& gl);

// Deletes the current context's texture objects of images no longer in the
// scene. Objects of other contexts wait until theirs is current again, or go
// with it.
void deleteTexturesOfRemovedImages(Scene& scene, const GlApi& gl);

}  // namespace kestrel
