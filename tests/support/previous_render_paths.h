#pragma once
// The two passes as the viewer drew them before it kept texture objects and
// pick arrays, for the tests and the benchmark that compare the ways pixel
// for pixel and by time. Both draw into the current Mesa off-screen context.
//  - The display pass sending every texture every frame: the current
//    context's texture objects are deleted before the frame, so each image
//    is made and filled again.
//  - The pick pass in immediate mode: the same frame, camera and marker
//    placement, every triangle sent with glBegin, a glColor3ub per triangle
//    and three glVertex3fv.

#include <algorithm>
#include <array>

#include "platform/gl/glu.h"
#include "platform/gl/osmesa_context.h"
#include "viewer/scene/mesh_draw.h"
#include "viewer/scene/model_transform.h"
#include "viewer/scene/scene.h"
#include "viewer/view/camera.h"
#include "viewer/view/scene_renderer.h"

namespace kestrel::test {

inline void immediatePickIds(Mesh& mesh, const Scene& scene, const GlApi& gl) {
    static const auto color3ub = reinterpret_cast<decltype(&::glColor3ub)>(
        OsMesaContextFactory::instance().procAddress("glColor3ub"));
    static const auto vertex3fv = reinterpret_cast<decltype(&::glVertex3fv)>(
        OsMesaContextFactory::instance().procAddress("glVertex3fv"));
    const auto vertexCount = static_cast<uint32_t>(mesh.vertices.size());
    if (mesh.vertices.empty() || !mesh.isVisible() ||
        !std::all_of(mesh.indices.begin(), mesh.indices.end(),
                     [vertexCount](uint32_t index) { return index < vertexCount; })) {
        return;
    }
    applyModelTransform(mesh, gl);
    if (mesh.indices.empty()) {
        return;
    }
    gl.glEnable(GL_COLOR_MATERIAL);
    const int32_t meshIndex = scene.meshIndexOf(mesh.id);
    gl.glBegin(GL_TRIANGLES);
    const int32_t triangles = mesh.indexCount() / 3;
    for (int32_t t = 0; t < triangles; ++t) {
        const PickColor color = pickColor(meshIndex, t);
        color3ub(color.red, color.green, color.blue);
        for (int32_t corner = 0; corner < 3; ++corner) {
            const Vec3& position = mesh.vertices[mesh.indices[static_cast<size_t>(3 * t + corner)]];
            vertex3fv(&position.x);
        }
    }
    gl.glEnd();
}

inline void immediatePickRender(Scene& scene, const Camera& camera, const GlApi& gl, int32_t width,
                                int32_t height) {
    const std::array<float, 16> single = rotationMatrixFromQuaternion(camera.orientation);
    std::array<double, 16> rotation{};
    for (size_t i = 0; i < rotation.size(); ++i) {
        rotation[i] = single[i];
    }
    gl.glClearColor(0, 0, 0, 0);
    gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (width <= 0 || height <= 0) {
        return;
    }
    gl.glDepthFunc(GL_LEQUAL);
    gl.glEnable(GL_DEPTH_TEST);
    gl.glEnable(GL_CULL_FACE);
    gl.glCullFace(GL_BACK);
    gl.glMatrixMode(GL_PROJECTION);
    gl.glLoadIdentity();
    gluPerspective(gl, 45.0, static_cast<double>(width) / static_cast<double>(height), 1.0, 100.0);
    gluLookAt(gl, 0, camera.distance, 0, 0, 0, 0, 0, 0, 1);
    gl.glViewport(0, 0, width, height);
    gl.glDisable(GL_LIGHTING);
    gl.glTranslated(camera.pan.x, camera.pan.y, camera.pan.z);
    gl.glMultMatrixd(rotation.data());

    const auto pickFlags = [](Mesh& mesh) {
        mesh.drawFlags = (mesh.drawFlags & ~kDrawModeMask) | GL_TRIANGLES | DrawNoTexture;
    };
    Vec3 markerPosition{0, 0, 0};
    for (int32_t i = 0; i < scene.meshCount(); ++i) {
        gl.glMatrixMode(GL_MODELVIEW);
        gl.glLoadIdentity();
        Mesh& mesh = *scene.meshAt(i);
        if (mesh.kind != MeshKind::Sculpt || !mesh.isVisible()) {
            continue;
        }
        pickFlags(mesh);
        immediatePickIds(mesh, scene, gl);
        if (mesh.isSelected()) {
            markerPosition = mesh.anchorWorldPosition();
        }
    }
    gl.glClear(GL_DEPTH_BUFFER_BIT);
    Vec3 s{1, 1, 1};
    for (int32_t i = 0; i < scene.meshCount(); ++i) {
        gl.glMatrixMode(GL_MODELVIEW);
        gl.glLoadIdentity();
        Mesh& mesh = *scene.meshAt(i);
        if (mesh.kind == MeshKind::Sculpt) {
            continue;
        }
        pickFlags(mesh);
        mesh.move = markerPosition;
        if (camera.distance > 3) {
            const float grow = 1 / (3 / camera.distance);
            s = {s.x * grow, s.y * grow, s.z * grow};
        }
        mesh.scale = s;
        immediatePickIds(mesh, scene, gl);
    }
}

// The display pass as it is now, in the classic light, with the renderer
// signature the previous paths share.
inline void classicDisplayRender(Scene& scene, const Camera& camera, const GlApi& gl, int32_t width,
                                 int32_t height) {
    renderDisplay(scene, camera, gl, width, height, LightMode::Classic);
}

inline void uploadEveryFrameDisplayRender(Scene& scene, const Camera& camera, const GlApi& gl,
                                          int32_t width, int32_t height) {
    if (ContextEntry* context = scene.contextList().current()) {
        for (const auto& [imageId, texture] : context->textures) {
            gl.glDeleteTextures(1, &texture.name);
        }
        context->textures.clear();
    }
    renderDisplay(scene, camera, gl, width, height);
}

}  // namespace kestrel::test
