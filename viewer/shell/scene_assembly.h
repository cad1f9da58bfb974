#pragma once
// Builds the scene the viewer holds after opening the command line's inputs
// one by one: the axis marker first, then each sculpt image (and its
// texture) or project in order, the last sculpt mesh selected after each.

#include <string>
#include <vector>

#include "viewer/panel/panel_model.h"
#include "viewer/shell/command_line.h"

namespace kestrel {

// Sets the level, creates the axis marker and reads the inputs. Stops at the
// first input that cannot be read: false with one line naming the file and
// the reason. Messages of inputs that were read (a project's member image
// that is gone, a live-capture mesh) go to `warnings`, one line each.
bool assembleScene(PanelModel& model, const CliOptions& options, std::vector<std::string>& warnings,
                   std::string& error);

// The inputs alone, in order, into a scene that has its axis marker (the
// viewer's panel made it); the same reporting as assembleScene.
bool readInputs(PanelModel& model, const std::vector<CliInput>& inputs,
                std::vector<std::string>& warnings, std::string& error);

}  // namespace kestrel
