#pragma once
// The files the command line asks for, written from the assembled scene
// without a display: the rendered picture, the OBJ export, the project.

#include <string>

#include "viewer/panel/panel_model.h"
#include "viewer/shell/command_line.h"

namespace kestrel {

// Renders and encodes the picture and gathers the project first, so that a
// failure there leaves no file; then writes each file atomically. false
// with one line naming the file and the reason.
bool writeOutputs(PanelModel& model, const CliOptions& options, std::string& error);

}  // namespace kestrel
