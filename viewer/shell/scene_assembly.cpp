/*
 * Reads the command line's inputs into a panel model one at a time and turns each loader's reports
 * into one-line messages. readInputs walks the inputs in order and stops at the first failure. For
 * each input, readInput installs a ScopedDialogs that sends would-be message boxes into a
 * MessageCollector, then loads either a project or a sculpt file with its optional stitching and
 * texture. A failure becomes `error`; messages from a project that did load become `warnings`.
 */
#include "viewer/shell/scene_assembly.h"

#include <algorithm>

#include "platform/dialogs/dialogs.h"
#include "viewer/panel/mesh_texture.h"
#include "viewer/panel/project_io.h"

namespace kestrel {
namespace {

// Newlines become spaces, so a multi-line reason still prints as one line.
std::string oneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

// "FILE: reason", without repeating the file when the reason names it.
std::string aboutFile(const std::string& path, const std::string& reason) {
    // For example, path "a.png" with reason "cannot open a.png" gives "cannot open a.png", not
    // "a.png: cannot open a.png".
    if (reason.find(path) != std::string::npos) {
        return oneLine(reason);
    }
    return oneLine(path + ": " + reason);
}

// The detail names the file and the reason in this system's terms; the
// fixed text is what a message box would show above it.
std::string messageText(const MessageCollector::Message& message) {
    return message.detail.empty() ? message.text : message.detail;
}

// The reason a file failed, from what its loader reported.
std::string failure(const std::string& path, const MessageCollector& reported) {
    // The loader failed without reporting anything, so a generic reason stands in.
    if (reported.messages().empty()) {
        return aboutFile(path, "could not be read");
    }
    std::string reason;
    for (const auto& message : reported.messages()) {
        // Several reports are joined with "; ", for example "A; B".
        reason += (reason.empty() ? "" : "; ") + messageText(message);
    }
    return aboutFile(path, reason);
}

bool readInput(PanelModel& model, const CliInput& input, std::vector<std::string>& warnings,
               std::string& error) {
    MessageCollector reported;
    // It lives through the whole read, so reports from the sculpt load and from the texture load
    // both collect in `reported`.
    ScopedDialogs collect(reported);
    if (input.isProject) {
        std::string reason;
        if (!loadProject(model, input.path, reason)) {
            error = aboutFile(input.path, reason);
            return false;
        }
        for (const auto& message : reported.messages()) {
            warnings.push_back(aboutFile(input.path, messageText(message)));
        }
        return true;
    }
    // A negative id means the sculpt file was not loaded.
    const int32_t meshId = model.addSculptFromFile(input.path);
    if (meshId < 0) {
        error = failure(input.path, reported);
        return false;
    }
    model.imageList().rebuildImageList();
    if (input.stitchGiven) {
        model.setMeshStitch(meshId, input.stitch);
    }
    // `reported` may also hold messages from the sculpt load above, and those join the texture's
    // reason.
    if (!input.texture.empty() && !setTextureFromFile(model.scene(), meshId, input.texture)) {
        error = failure(input.texture, reported);
        return false;
    }
    return true;
}

}  // namespace

bool assembleScene(PanelModel& model, const CliOptions& options, std::vector<std::string>& warnings,
                   std::string& error) {
    // The level and the axis marker are set up before any input is read.
    model.setLevel(options.level);
    model.createAxisMarker();
    return readInputs(model, options.inputs, warnings, error);
}

bool readInputs(PanelModel& model, const std::vector<CliInput>& inputs,
                std::vector<std::string>& warnings, std::string& error) {
    for (const CliInput& input : inputs) {
        if (!readInput(model, input, warnings, error)) {
            return false;
        }
    }
    return true;
}

}  // namespace kestrel
