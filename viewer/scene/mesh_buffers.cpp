/*
 * Keeps a mesh's arrays in GL buffer objects per rendering context, in the current context's
 * `meshBuffers` entry for the mesh id, which holds a display array buffer, a display index buffer
 * and a pick buffer, each with its name and the version it was last filled from. bindFilled does
 * the make-bind-refill work for one buffer; the two binders lay several arrays end to end in one
 * buffer and return either byte offsets into the bound buffers or the arrays' own pointers when no
 * buffer could be bound. While offsets are in use the buffers stay bound, so unbindBuffers must
 * run before any later array call reads client memory. deleteBuffersOfRemovedMeshes frees the
 * buffers of ids the scene no longer finds.
 */
#include "viewer/scene/mesh_buffers.h"

#include <cstdint>
#include <initializer_list>

#include "viewer/scene/scene.h"

namespace kestrel {
namespace {

// glGenBuffers leaves the name untouched when it cannot run (no context).
constexpr GLuint kNoBufferName = static_cast<GLuint>(-1);

// Points at data it does not own; it must stay valid until bindFilled returns.
struct Part {
    const void* data;
    size_t bytes;
};

template <typename T>
Part partOf(const std::vector<T>& array) {
    // The byte count is elements times element size: 100 vertices of three floats give 1200 bytes.
    return {array.data(), array.size() * sizeof(T)};
}

// With a buffer bound, GL reads an array pointer argument as a byte offset into it, so the offset
// is passed as a pointer value.
const void* atOffset(size_t offset) {
    return reinterpret_cast<const void*>(static_cast<uintptr_t>(offset));
}

// Binds `buffer` to `target`, making it first when it has no name yet and
// filling it with the parts one after the other when it holds another
// version. False, nothing bound to `target`, when GL gave no name.
bool bindFilled(ContextBuffer& buffer, GLenum target, uint64_t version,
                std::initializer_list<Part> parts, const GlApi& gl) {
    // GL never hands out 0 as a buffer name, so 0 marks a buffer not yet made.
    if (buffer.name == 0) {
        GLuint name = kNoBufferName;
        gl.glGenBuffers(1, &name);
        if (name == kNoBufferName || name == 0) {
            return false;
        }
        buffer = {name, 0};
    }
    gl.glBindBuffer(target, buffer.name);
    // Any version mismatch refills the whole buffer; there is no partial update.
    if (buffer.version == version) {
        return true;
    }
    size_t total = 0;
    for (const Part& part : parts) {
        total += part.bytes;
    }
    // Storage for all parts is allocated first, then each part copied in behind the one before:
    // with vertices 1200, normals 1200 and texCoords 800 bytes, normals start at 1200 and
    // texCoords at 2400, 3200 bytes in all.
    gl.glBufferData(target, static_cast<GLsizeiptr>(total), nullptr, GL_STATIC_DRAW);
    size_t offset = 0;
    for (const Part& part : parts) {
        // An empty part is not copied and adds no offset, so the parts after it keep packing
        // directly.
        if (part.bytes != 0) {
            gl.glBufferSubData(target, static_cast<GLintptr>(offset),
                               static_cast<GLsizeiptr>(part.bytes), part.data);
        }
        offset += part.bytes;
    }
    buffer.version = version;
    return true;
}

}  // namespace

DisplayArraySources bindDisplayBuffers(Mesh& mesh, ContextList& contexts, const GlApi& gl) {
    const DisplayArraySources inMemory{mesh.vertices.data(), mesh.normals.data(),
                                       mesh.texCoords.data(), mesh.indices.data()};
    ContextEntry* context = contexts.current();
    if (context == nullptr) {
        return inMemory;
    }
    const uint64_t version =
        mesh.shapeVersion.update(mesh.vertices, mesh.normals, mesh.texCoords, mesh.indices);
    // operator[] makes an empty entry the first time a mesh is seen in this context.
    ContextMeshBuffers& buffers = context->meshBuffers[mesh.id];
    const Part vertices = partOf(mesh.vertices);
    const Part normals = partOf(mesh.normals);
    // If either buffer fails, the array buffer may already be bound, so both targets are cleared
    // before falling back to the mesh's memory.
    if (!bindFilled(buffers.arrays, GL_ARRAY_BUFFER, version,
                    {vertices, normals, partOf(mesh.texCoords)}, gl) ||
        !bindFilled(buffers.indices, GL_ELEMENT_ARRAY_BUFFER, version, {partOf(mesh.indices)},
                    gl)) {
        unbindBuffers(gl);
        return inMemory;
    }
    // These offsets follow the order the parts were packed above; indices start at 0 in their own
    // element buffer.
    return {atOffset(0), atOffset(vertices.bytes), atOffset(vertices.bytes + normals.bytes),
            atOffset(0)};
}

PickArraySources bindPickBuffer(Mesh& mesh, ContextList& contexts, const GlApi& gl) {
    const PickArrays& arrays = mesh.pickArrays;
    ContextEntry* context = contexts.current();
    if (context == nullptr) {
        return {arrays.corners().data(), arrays.colors().data()};
    }
    const Part corners = partOf(arrays.corners());
    // The pick buffer follows the pick arrays' own version, not the mesh's, so it refills only
    // when those arrays were rebuilt.
    if (!bindFilled(context->meshBuffers[mesh.id].pick, GL_ARRAY_BUFFER, arrays.version(),
                    {corners, partOf(arrays.colors())}, gl)) {
        return {arrays.corners().data(), arrays.colors().data()};
    }
    // Colours were packed straight after the corners, so they start at the corners' byte count.
    return {atOffset(0), atOffset(corners.bytes)};
}

void unbindBuffers(const GlApi& gl) {
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void deleteBuffersOfRemovedMeshes(Scene& scene, const GlApi& gl) {
    ContextEntry* context = scene.contextList().current();
    if (context == nullptr) {
        return;
    }
    for (auto entry = context->meshBuffers.begin(); entry != context->meshBuffers.end();) {
        if (scene.findMesh(entry->first) == nullptr) {
            const ContextMeshBuffers& buffers = entry->second;
            // All three names go in one call; a buffer never made has name 0, which
            // glDeleteBuffers ignores.
            const GLuint names[] = {buffers.arrays.name, buffers.indices.name, buffers.pick.name};
            gl.glDeleteBuffers(3, names);
            entry = context->meshBuffers.erase(entry);
        } else {
            ++entry;
        }
    }
}

}  // namespace kestrel
