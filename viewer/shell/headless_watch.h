#pragma once
// Headless --watch: write the outputs, then keep following the input files
// and write the outputs again whenever one has changed and settled.

#include <functional>
#include <string>

#include "viewer/panel/panel_model.h"
#include "viewer/shell/command_line.h"

namespace kestrel {

// The files are watched before the first outputs are written, so that no
// save goes unseen. Runs until SIGINT or SIGTERM arrives: true then. false,
// the reason through `report`, when the files cannot be watched at all or
// the first outputs fail. A later rewrite that fails says why through
// `report` and the watch goes on: the next save may mend it. The signals
// are blocked in the calling thread meanwhile and taken as a descriptor.
bool watchAndRewrite(PanelModel& model, const CliOptions& options,
                     const std::function<void(const std::string&)>& report);

}  // namespace kestrel
