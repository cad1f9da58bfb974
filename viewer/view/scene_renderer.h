#pragma once
// What one paint of the 3D view draws, into the current context's back
// buffer: the lit picture (`renderDisplay`) or the identification colours
// that picking reads back (`renderPick`). Flushing and swapping are the
// caller's.
//
// Both set up the same projection: perspective 45 degrees, eye at
// (0, distance, 0) looking at the origin with +Z up, then the camera's pan and
// rotation, all in the projection matrix. Sculpt meshes are drawn first, then
// the depth buffer is cleared and the axis marker drawn on top at the
// selected sculpt mesh. With no sculpt mesh selected the marker stands at
// the origin. A zero (or negative) width or height leaves the frame cleared
// and draws nothing else, since the aspect ratio is undefined.

#include <cstdint>

#include "platform/gl/gl_api.h"
#include "viewer/view/camera.h"
#include "viewer/view/light_mode.h"

namespace kestrel {

class Scene;

enum class RenderMode : int32_t { Display = 0, Pick = 1 };

// Light 0 as `light` says, the reference grid and the pink axis line, then
// every visible sculpt mesh with its texture (grey 0.8 when selected, 0.7
// otherwise), then the marker. Sculpt meshes whose picture cannot reach the
// view are left out, in both passes. Writes the meshes' draw mode and
// DrawNoTexture, and the marker's move and scale.
void renderDisplay(Scene& scene, const Camera& camera, const GlApi& gl, int32_t width,
                   int32_t height, LightMode light = LightMode::Classic);

// The same meshes in flat pick colours (red = list index + 1, green and blue
// = triangle number), without light, grid or axis line; black elsewhere.
void renderPick(Scene& scene, const Camera& camera, const GlApi& gl, int32_t width, int32_t height);

// What renderPick draws at the one pixel (x, y), counted from the top left,
// byte for byte, and nothing else: the scissor test keeps every other pixel
// of the buffer as it was, which spares the rasteriser nearly all its work,
// and the sculpt meshes whose picture cannot reach the pixel are not drawn
// at all. This is how a pick under the pointer reads one pixel. The scissor test is
// off again afterwards. A pixel outside width x height draws nothing.
void renderPickAt(Scene& scene, const Camera& camera, const GlApi& gl, int32_t width,
                  int32_t height, int32_t x, int32_t y);

// renderDisplay or renderPick.
void renderScene(RenderMode mode, Scene& scene, const Camera& camera, const GlApi& gl,
                 int32_t width, int32_t height, LightMode light = LightMode::Classic);

}  // namespace kestrel
