#pragma once
// The command line of kestrelview: inputs (sculpt images, each optionally
// with a texture and a stitching, and ".krv" projects) in order, and what
// to write.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "viewer/scene/stitching.h"
#include "viewer/view/light_mode.h"

namespace kestrel {

inline constexpr int32_t kDefaultOutputWidth = 800;
inline constexpr int32_t kDefaultOutputHeight = 600;
inline constexpr int32_t kMaxOutputSide = 8192;

struct CliInput {
    std::string path;
    bool isProject = false;  // ".krv" in any case
    std::string texture;     // empty: none
    StitchOptions stitch;    // how its mesh closes the grid
    bool stitchGiven = false;
};

struct CliOptions {
    std::vector<CliInput> inputs;
    std::string outputPath;   // --output
    std::string objPath;      // --export-obj
    std::string projectPath;  // --save-project
    int32_t width = kDefaultOutputWidth;
    int32_t height = kDefaultOutputHeight;
    int32_t level = 33;
    // --no-follow: this run does not follow the input files as they are
    // saved (the viewer's own setting is left as it is).
    bool noFollow = false;
    // --watch: headless outputs are written again whenever an input changes.
    bool watch = false;
    // --light: this run's lighting; without it the viewer uses its setting
    // and headless pictures the classic light.
    std::optional<LightMode> light;
    bool help = false;
    bool version = false;
    // --check: a report on each input instead of a scene; --json writes it as
    // JSON, --sample-map a picture of the sampled pixels.
    bool check = false;
    bool json = false;
    std::string sampleMapPath;

    // Without any output the viewer window opens.
    bool headless() const {
        return !outputPath.empty() || !objPath.empty() || !projectPath.empty();
    }
};

// `args` without the program name. false with a one-line reason for a
// usage error; `options` is then incomplete.
bool parseCommandLine(const std::vector<std::string>& args, CliOptions& options,
                      std::string& error);

std::string helpText();
std::string versionText();

}  // namespace kestrel
