#include "viewer/view/scene_renderer.h"

#include <array>

#include "platform/gl/glu.h"
#include "viewer/scene/image_textures.h"
#include "viewer/scene/mesh_draw.h"
#include "viewer/scene/model_transform.h"
#include "viewer/scene/scene.h"
#include "viewer/view/screen_reach.h"

namespace kestrel {
namespace {

using MatrixD = std::array<double, 16>;

MatrixD cameraRotation(const Camera& camera) {
    const std::array<float, 16> single = rotationMatrixFromQuaternion(camera.orientation);
    MatrixD widened{};
    for (size_t i = 0; i < widened.size(); ++i) {
        widened[i] = single[i];
    }
    return widened;
}

// Clear, depth test, culling, projection and viewport. False when the size
// gives no picture.
bool setUpFrame(const Camera& camera, const GlApi& gl, int32_t width, int32_t height) {
    gl.glClearColor(0, 0, 0, 0);
    gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (width <= 0 || height <= 0) {
        return false;
    }
    gl.glDepthFunc(GL_LEQUAL);
    gl.glEnable(GL_DEPTH_TEST);
    gl.glEnable(GL_CULL_FACE);
    gl.glFrontFace(GL_CCW);
    gl.glCullFace(GL_BACK);
    gl.glMatrixMode(GL_PROJECTION);
    gl.glLoadIdentity();
    gluPerspective(gl, 45.0, static_cast<double>(width) / static_cast<double>(height), 1.0, 100.0);
    gluLookAt(gl, 0, camera.distance, 0, 0, 0, 0, 0, 0, 1);
    gl.glViewport(0, 0, width, height);
    return true;
}

// The projection matrix setUpFrame and applyCamera give GL, computed here.
MatrixD clipFromWorld(const Camera& camera, const MatrixD& rotation, int32_t width,
                      int32_t height) {
    const auto perspective = perspectiveMatrix(
        45.0, static_cast<double>(width) / static_cast<double>(height), 1.0, 100.0);
    MatrixD steps[] = {
        perspective.value_or(MatrixD{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}),
        lookAtRotation(0, camera.distance, 0, 0, 0, 0, 0, 0, 1),
        {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -camera.distance, 0, 1},
        {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, camera.pan.x, camera.pan.y, camera.pan.z, 1},
        rotation};
    MatrixD product = steps[0];
    for (size_t i = 1; i < std::size(steps); ++i) {
        product = columnMajorProduct(product, steps[i]);
    }
    return product;
}

// Pan and rotation go into the projection matrix: the modelview matrix
// carries only each mesh's own transform.
void applyCamera(const Camera& camera, const GlApi& gl, const MatrixD& rotation) {
    gl.glTranslated(camera.pan.x, camera.pan.y, camera.pan.z);
    gl.glMultMatrixd(rotation.data());
}

// The classic light: light 0 at the origin, placed through whatever
// modelview matrix the previous frame left behind, lighting front faces.
void setUpClassicLight(const GlApi& gl) {
    gl.glDisable(GL_LIGHTING);
    gl.glEnable(GL_LIGHTING);
    const GLfloat ambient[] = {0.6f, 0.6f, 0.6f, 1.0f};
    const GLfloat diffuse[] = {0.8f, 0.8f, 0.8f, 1.0f};
    const GLfloat specular[] = {0.9f, 0.9f, 0.9f, 1.0f};
    const GLfloat position[] = {0.0f, 0.0f, 0.0f, 8000.0f};
    gl.glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    gl.glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    gl.glLightfv(GL_LIGHT0, GL_SPECULAR, specular);
    gl.glEnable(GL_LIGHT0);
    gl.glLightfv(GL_LIGHT0, GL_POSITION, position);
}

// Where the eye stands in world coordinates: the projection looks from
// (0, distance, 0) at what the camera's pan and rotation made of the world,
// so the eye is that point taken back through the pan and the rotation (whose
// inverse is its transpose).
Vec3 eyeInWorld(const Camera& camera, const MatrixD& rotation) {
    const double v[3] = {-camera.pan.x, camera.distance - camera.pan.y, -camera.pan.z};
    double eye[3] = {0, 0, 0};
    for (size_t row = 0; row < 3; ++row) {
        for (size_t column = 0; column < 3; ++column) {
            eye[row] += rotation[row * 4 + column] * v[column];
        }
    }
    return {static_cast<float>(eye[0]), static_cast<float>(eye[1]), static_cast<float>(eye[2])};
}

// The studio light: light 0 at the eye, with little ambient light so that
// the angle between a surface and the line of sight sets its brightness.
// The meshes' normals point to the side their triangles turn away from the
// viewer (the classic light sits inside the shapes), so lighting is made
// two-sided and the wound-away side is named the front: the visible
// triangles count as back faces, lit with their normals reversed, facing
// the viewer, while culling still drops the same far triangles. The meshes'
// modelview matrices carry only their own transforms, so the position is
// given in world coordinates under an identity modelview.
void setUpStudioLight(const Camera& camera, const GlApi& gl, const MatrixD& rotation) {
    gl.glEnable(GL_LIGHTING);
    const GLfloat ambient[] = {0.15f, 0.15f, 0.15f, 1.0f};
    const GLfloat diffuse[] = {0.9f, 0.9f, 0.9f, 1.0f};
    const GLfloat specular[] = {0.0f, 0.0f, 0.0f, 1.0f};
    const Vec3 eye = eyeInWorld(camera, rotation);
    const GLfloat position[] = {eye.x, eye.y, eye.z, 1.0f};
    gl.glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    gl.glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    gl.glLightfv(GL_LIGHT0, GL_SPECULAR, specular);
    gl.glEnable(GL_LIGHT0);
    // The modelview matrix the frame was left with stays for the grid.
    gl.glMatrixMode(GL_MODELVIEW);
    gl.glPushMatrix();
    gl.glLoadIdentity();
    gl.glLightfv(GL_LIGHT0, GL_POSITION, position);
    gl.glPopMatrix();
    gl.glMatrixMode(GL_PROJECTION);
    gl.glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    gl.glFrontFace(GL_CW);
    gl.glCullFace(GL_FRONT);
}

// 21 lines along X and 21 along Y in the plane z = 0, then the axis line
// along Z. Drawn with the modelview matrix the previous frame left behind.
// Colour material is switched on first: the lines are lit, and without it a
// fresh context (first paint, after a resize, every headless picture) would
// draw them in the default material's dark grey instead of their colours.
void drawGridAndAxis(const GlApi& gl) {
    gl.glEnable(GL_COLOR_MATERIAL);
    gl.glLineWidth(0.5f);
    gl.glColor3f(0.5f, 0.5f, 0.5f);
    gl.glBegin(GL_LINES);
    for (int32_t i = -10; i <= 10; ++i) {
        const float v = static_cast<float>(i) * 0.1f;
        gl.glVertex3f(-1, v, 0);
        gl.glVertex3f(1, v, 0);
        gl.glVertex3f(v, -1, 0);
        gl.glVertex3f(v, 1, 0);
    }
    gl.glEnd();
    gl.glLineWidth(1.0f);
    gl.glColor3f(1.0f, 0.6f, 0.8f);
    gl.glBegin(GL_LINES);
    gl.glVertex3f(0, 0, -1);
    gl.glVertex3f(0, 0, 1);
    gl.glEnd();
}

void setDrawFlags(Mesh& mesh, bool withTexture) {
    mesh.drawFlags = (mesh.drawFlags & ~kDrawModeMask) | GL_TRIANGLES;
    if (withTexture) {
        mesh.drawFlags &= ~DrawNoTexture;
    } else {
        mesh.drawFlags |= DrawNoTexture;
    }
}

// Every visible sculpt mesh that may reach `reach`'s region of the view;
// returns where the marker goes: the anchor of the (last) selected one,
// drawn or not, else the origin.
Vec3 drawSculptPass(RenderMode mode, Scene& scene, const GlApi& gl, const ScreenReach& reach) {
    Vec3 markerPosition{0, 0, 0};
    const int32_t count = scene.meshCount();
    for (int32_t i = 0; i < count; ++i) {
        gl.glMatrixMode(GL_MODELVIEW);
        gl.glLoadIdentity();
        Mesh& mesh = *scene.meshAt(i);
        if (mesh.kind != MeshKind::Sculpt || !mesh.isVisible()) {
            continue;
        }
        // A mesh left out leaves the GL state as its draw would: the same
        // colour (a draw restores its arrays and texture, and the marker
        // pass starts every mesh's matrix afresh).
        const bool reaches = reach.mayCover(mesh);
        if (mode == RenderMode::Display) {
            setDrawFlags(mesh, true);
            gl.glEnable(GL_COLOR_MATERIAL);
            const GLfloat grey = sculptGrey(mesh);
            gl.glColor3f(grey, grey, grey);
            if (reaches) {
                draw(mesh, scene, gl);
            }
        } else {
            setDrawFlags(mesh, false);
            if (reaches) {
                drawPickIds(mesh, scene, gl);
            }
        }
        if (mesh.isSelected()) {
            markerPosition = mesh.anchorWorldPosition();
        }
    }
    return markerPosition;
}

// Every mesh that is not a sculpt mesh (the axis marker), placed at
// markerPosition and grown with the camera distance beyond 3 so that it keeps
// its size on screen.
void drawMarkerPass(RenderMode mode, Scene& scene, const Camera& camera, const GlApi& gl,
                    Vec3 markerPosition) {
    Vec3 s{1, 1, 1};
    const int32_t count = scene.meshCount();
    for (int32_t i = 0; i < count; ++i) {
        gl.glMatrixMode(GL_MODELVIEW);
        gl.glLoadIdentity();
        Mesh& mesh = *scene.meshAt(i);
        if (mesh.kind == MeshKind::Sculpt) {
            continue;
        }
        setDrawFlags(mesh, false);
        mesh.move = markerPosition;
        if (camera.distance > 3) {
            const float grow = 1 / (3 / camera.distance);
            s = {s.x * grow, s.y * grow, s.z * grow};
        }
        mesh.scale = s;
        if (mode == RenderMode::Display) {
            draw(mesh, scene, gl);
        } else {
            drawPickIds(mesh, scene, gl);
        }
    }
}

// The pick pass of `region` of the view.
void renderPickPass(Scene& scene, const Camera& camera, const GlApi& gl, int32_t width,
                    int32_t height, Rect region) {
    const MatrixD rotation = cameraRotation(camera);
    if (!setUpFrame(camera, gl, width, height)) {
        return;
    }
    gl.glDisable(GL_LIGHTING);
    applyCamera(camera, gl, rotation);
    const ScreenReach reach(clipFromWorld(camera, rotation, width, height), width, height, region);
    const Vec3 markerPosition = drawSculptPass(RenderMode::Pick, scene, gl, reach);
    gl.glClear(GL_DEPTH_BUFFER_BIT);
    drawMarkerPass(RenderMode::Pick, scene, camera, gl, markerPosition);
}

}  // namespace

void renderDisplay(Scene& scene, const Camera& camera, const GlApi& gl, int32_t width,
                   int32_t height, LightMode light) {
    deleteTexturesOfRemovedImages(scene, gl);
    const MatrixD rotation = cameraRotation(camera);
    if (!setUpFrame(camera, gl, width, height)) {
        return;
    }
    if (light == LightMode::Studio) {
        setUpStudioLight(camera, gl, rotation);
    } else {
        setUpClassicLight(gl);
    }
    applyCamera(camera, gl, rotation);
    drawGridAndAxis(gl);
    const ScreenReach view(clipFromWorld(camera, rotation, width, height), width, height,
                           Rect{0, 0, width, height});
    const Vec3 markerPosition = drawSculptPass(RenderMode::Display, scene, gl, view);
    gl.glClear(GL_DEPTH_BUFFER_BIT);
    drawMarkerPass(RenderMode::Display, scene, camera, gl, markerPosition);
}

void renderPick(Scene& scene, const Camera& camera, const GlApi& gl, int32_t width,
                int32_t height) {
    renderPickPass(scene, camera, gl, width, height, Rect{0, 0, width, height});
}

void renderPickAt(Scene& scene, const Camera& camera, const GlApi& gl, int32_t width,
                  int32_t height, int32_t x, int32_t y) {
    gl.glEnable(GL_SCISSOR_TEST);
    gl.glScissor(x, height - 1 - y, 1, 1);
    renderPickPass(scene, camera, gl, width, height, Rect{x, y, 1, 1});
    gl.glDisable(GL_SCISSOR_TEST);
}

void renderScene(RenderMode mode, Scene& scene, const Camera& camera, const GlApi& gl,
                 int32_t width, int32_t height, LightMode light) {
    if (mode == RenderMode::Display) {
        renderDisplay(scene, camera, gl, width, height, light);
    } else {
        renderPick(scene, camera, gl, width, height);
    }
}

}  // namespace kestrel
