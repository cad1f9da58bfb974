/*
 * Draws one mesh with the fixed-function GL calls. Both draw and drawPickIds first pass drawable,
 * then multiply the model transform from modelSteps onto the modelview before drawing. draw points
 * the vertex, normal and texture-coordinate arrays at the mesh's own memory, binds the image
 * texture when there is one, draws the indices (the axis marker in three tinted thirds), then
 * switches every array off and unbinds the texture. drawPickIds brings the kept pick arrays up to
 * date and draws them as plain triangles.
 */
#include "viewer/scene/mesh_draw.h"

#include <algorithm>

#include "viewer/scene/image_textures.h"
#include "viewer/scene/model_transform.h"
#include "viewer/scene/scene.h"

namespace kestrel {
namespace {

// The pointer calls pass a stride of 0 for vertices and normals, which GL reads as tightly packed,
// so these types must carry no padding.
static_assert(sizeof(Vec3) == 3 * sizeof(GLfloat) && sizeof(Vec2) == 2 * sizeof(GLfloat),
              "vertex arrays are handed to GL as packed floats");

// Meshes from the builders always pass; anything else must not make GL read
// past the arrays.
bool drawable(const Mesh& mesh) {
    if (mesh.vertices.empty() || !mesh.isVisible()) {
        return false;
    }
    const auto vertexCount = static_cast<uint32_t>(mesh.vertices.size());
    // Every index is checked on every draw; an empty index list passes.
    return std::all_of(mesh.indices.begin(), mesh.indices.end(),
                       [vertexCount](uint32_t index) { return index < vertexCount; });
}

const ImageBuffer* textureImage(const Mesh& mesh, const Scene& scene) {
    const ImageBuffer* image = scene.findImage(mesh.textureId);
    // Non-positive sizes are rejected before they are multiplied.
    if (image == nullptr || image->width <= 0 || image->height <= 0) {
        return nullptr;
    }
    // The product is taken in 64 bits: 65536 by 65536 is 4294967296, which does not fit in 32.
    const auto texels = static_cast<uint64_t>(image->width) * static_cast<uint64_t>(image->height);
    return image->pixels.size() >= texels ? image : nullptr;
}

void drawAxisMarkerThirds(const Mesh& mesh, GLenum mode, const GlApi& gl) {
    const int32_t count = mesh.indexCount();
    // With 36 indices each part draws 12 starting at 0, 12 and 24; with 10 indices each draws 3
    // starting at 0, 3 and 6, so index 9 is not drawn.
    const int32_t third = count / 3;
    const struct {
        GLfloat red, green, blue;
        int32_t start;
    } parts[3] = {
        {1.0f, 0.5f, 0.5f, 0}, {0.5f, 1.0f, 0.5f, third}, {0.5f, 0.5f, 1.0f, 2 * count / 3}};
    for (const auto& part : parts) {
        // GL_COLOR_MATERIAL makes the glColor3f below set the material colour, tinting each third
        // red, green or blue.
        gl.glEnable(GL_COLOR_MATERIAL);
        gl.glColor3f(part.red, part.green, part.blue);
        gl.glDrawElements(mode, third, GL_UNSIGNED_INT, mesh.indices.data() + part.start);
    }
}

}  // namespace

void applyModelTransform(Mesh& mesh, const GlApi& gl) {
    gl.glMatrixMode(GL_MODELVIEW);
    // modelSteps rounds the mesh's move as it builds the steps, so this changes the mesh.
    for (const ModelStep& step : modelSteps(mesh)) {
        const Vec3& v = step.value;
        switch (step.kind) {
            case ModelStep::Kind::Translate:
                gl.glTranslatef(v.x, v.y, v.z);
                break;
            case ModelStep::Kind::Rotate:
                gl.glRotatef(step.degrees, v.x, v.y, v.z);
                break;
            case ModelStep::Kind::Scale:
                gl.glScalef(v.x, v.y, v.z);
                break;
        }
    }
}

int32_t draw(Mesh& mesh, Scene& scene, const GlApi& gl) {
    if (!drawable(mesh)) {
        return 0;
    }
    const uint32_t flags = mesh.drawFlags;
    // The low 16 bits are the primitive mode: 0x10000004 gives 4, GL_TRIANGLES.
    const auto mode = static_cast<GLenum>(flags & kDrawModeMask);
    // Arrays shorter than the vertex array count as absent.
    const bool hasNormals = mesh.normals.size() == mesh.vertices.size();
    // -1 means no texture, so the lookup is skipped.
    const ImageBuffer* image = mesh.textureId == -1 ? nullptr : textureImage(mesh, scene);
    // A textureId naming no usable image turns texture coordinates off; with textureId -1 they
    // stay on but no texture is bound here.
    const bool textured = mesh.texCoords.size() == mesh.vertices.size() &&
                          (flags & DrawNoTexture) == 0 &&
                          (mesh.textureId == -1 || image != nullptr);

    gl.glEnableClientState(GL_VERTEX_ARRAY);
    if (hasNormals) {
        gl.glEnableClientState(GL_NORMAL_ARRAY);
    }
    if (textured) {
        gl.glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    gl.glVertexPointer(3, GL_FLOAT, 0, mesh.vertices.data());
    if (hasNormals) {
        gl.glNormalPointer(GL_FLOAT, 0, mesh.normals.data());
    }
    if (textured) {
        if (image != nullptr) {
            bindImageTexture(*image, scene.contextList(), gl);
        }
        gl.glTexCoordPointer(2, GL_FLOAT, sizeof(Vec2), mesh.texCoords.data());
    }

    // GL uses the modelview current when the draw call runs, so the transform must be in place
    // before the draws below.
    applyModelTransform(mesh, gl);

    if (!mesh.indices.empty()) {
        if (mesh.kind == MeshKind::AxisMarker) {
            drawAxisMarkerThirds(mesh, mode, gl);
        } else {
            gl.glDrawElements(mode, mesh.indexCount(), GL_UNSIGNED_INT, mesh.indices.data());
        }
    }

    // All three arrays are switched off whether or not they were on, so no state leaks into the
    // next mesh.
    gl.glDisableClientState(GL_VERTEX_ARRAY);
    gl.glDisableClientState(GL_NORMAL_ARRAY);
    gl.glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    gl.glBindTexture(GL_TEXTURE_2D, 0);
    return 1;
}

int32_t drawPickIds(Mesh& mesh, const Scene& scene, const GlApi& gl) {
    if (!drawable(mesh)) {
        return 0;
    }
    // The transform is applied even when nothing is drawn, so the modelview is left the same as
    // after draw.
    applyModelTransform(mesh, gl);
    if (mesh.indices.empty()) {
        return 1;
    }
    gl.glEnable(GL_COLOR_MATERIAL);
    PickArrays& arrays = mesh.pickArrays;
    // The mesh's list index becomes the red channel; a mesh not in the scene gets -1, red 0.
    arrays.update(mesh.vertices, mesh.indices, scene.meshIndexOf(mesh.id));
    // Fewer than three indices give no whole triangle and so no corners.
    if (arrays.corners().empty()) {
        return 1;
    }
    gl.glEnableClientState(GL_VERTEX_ARRAY);
    gl.glEnableClientState(GL_COLOR_ARRAY);
    gl.glVertexPointer(3, GL_FLOAT, 0, arrays.corners().data());
    gl.glColorPointer(3, GL_UNSIGNED_BYTE, 0, arrays.colors().data());
    // The count is corners, three per triangle, since every triangle has its own corners.
    gl.glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(arrays.corners().size()));
    gl.glDisableClientState(GL_COLOR_ARRAY);
    gl.glDisableClientState(GL_VERTEX_ARRAY);
    return 1;
}

}  // namespace kestrel
