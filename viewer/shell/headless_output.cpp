/*
 * Writes the command line's outputs from a loaded model: a rendered picture, a project and an OBJ
 * export. The picture is rendered into memory first, then the project and OBJ files are written,
 * and the picture file goes last. The first failure stops the run with a one-line error, so files
 * written before it stay.
 */
#include "viewer/shell/headless_output.h"

#include <cstdint>
#include <vector>

#include "shared/file_io.h"
#include "viewer/imaging/codecs/image_codec.h"
#include "viewer/imaging/file_extension.h"
#include "viewer/panel/obj_export.h"
#include "viewer/panel/project_io.h"
#include "viewer/view/camera.h"
#include "viewer/view/offscreen_render.h"

namespace kestrel {
namespace {

bool renderPicture(Scene& scene, const CliOptions& options, std::vector<uint8_t>& file,
                   std::string& error) {
    // The format follows the file name as for saved textures.
    const ImageCodec* codec = codecForExtension(lastThreeLower(options.outputPath));
    // A name whose ending maps to no codec fails before any rendering.
    if (!codec) {
        error = options.outputPath + ": no image format for this file name";
        return false;
    }
    std::vector<uint8_t> rgba;
    std::string reason;
    // The picture uses a default Camera. Without --light it uses the classic light.
    if (!renderOffscreen(scene, Camera{}, options.width, options.height, false, rgba, reason,
                         options.light.value_or(LightMode::Classic))) {
        error = options.outputPath + ": could not render the picture: " + reason;
        return false;
    }
    // Each RGBA quad is packed with red in the low byte, then green, then blue, and alpha is
    // dropped: (0x10, 0x20, 0x30, 0xFF) becomes 0x00302010.
    std::vector<uint32_t> pixels(rgba.size() / 4);
    for (size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = uint32_t{rgba[4 * i]} | uint32_t{rgba[4 * i + 1]} << 8 |
                    uint32_t{rgba[4 * i + 2]} << 16;
    }
    if (CodecStatus status = codec->encode(pixels, options.width, options.height, file);
        !status.ok()) {
        error = options.outputPath + ": " + status.reason;
        return false;
    }
    return true;
}

}  // namespace

bool writeOutputs(PanelModel& model, const CliOptions& options, std::string& error) {
    // Gathered before drawing rounds the meshes' move, so that the project
    // is the same whichever other outputs are asked for.
    const ProjectFile project = gatherProject(model);
    std::vector<uint8_t> picture;
    if (!options.outputPath.empty() && !renderPicture(model.scene(), options, picture, error)) {
        return false;
    }
    if (!options.projectPath.empty() && !saveProjectFile(options.projectPath, project, error)) {
        return false;
    }
    if (!options.objPath.empty() && !exportObj(model.scene(), options.objPath, error)) {
        return false;
    }
    // Without --output there is no picture to write, so the function succeeds here.
    return options.outputPath.empty() || writeFileAtomically(options.outputPath, picture, error);
}

}  // namespace kestrel
