#pragma once
// The buffer objects that keep a mesh's arrays on the graphics side, one set
// per mesh and rendering context: the display pass's vertices, normals,
// texture coordinates and indices, and the pick pass's corners and colours.
// They are filled when made and again only when the arrays changed since
// (the mesh's shape version, the pick arrays' version), so an unchanged
// scene sends no geometry. The bookkeeping lives in the context's entry of
// the scene's context list and goes with the context.

#include "platform/gl/context_list.h"
#include "platform/gl/gl_api.h"
#include "viewer/scene/mesh.h"

namespace kestrel {

class Scene;

// What the gl*Pointer and glDrawElements calls are given for each array:
// offsets into the bound buffer objects, or, when none could be bound, the
// mesh's own memory.
struct DisplayArraySources {
    const void* vertices = nullptr;
    const void* normals = nullptr;
    const void* texCoords = nullptr;
    const void* indices = nullptr;
};

struct PickArraySources {
    const void* corners = nullptr;
    const void* colors = nullptr;
};

// Binds the mesh's display buffers (array and element array) in the current
// context of `contexts`, making or filling them first when needed. With no
// current context, or no buffer name from GL, nothing is bound.
DisplayArraySources bindDisplayBuffers(Mesh& mesh, ContextList& contexts, const GlApi& gl);

// The same for the pick buffer, from mesh.pickArrays as last updated.
PickArraySources bindPickBuffer(Mesh& mesh, ContextList& contexts, const GlApi& gl);

// Binds no buffer object, so that later array calls read client memory.
void unbindBuffers(const GlApi& gl);

// Deletes the current context's buffer objects of meshes no longer in the
// scene. Those of other contexts wait until theirs is current again, or go
// with it.
void deleteBuffersOfRemovedMeshes(Scene& scene, const GlApi& gl);

}  // namespace kestrel
