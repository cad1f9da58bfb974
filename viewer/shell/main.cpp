// kestrelview: the sculpt-map viewer, and its headless command line.

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "viewer/shell/check_command.h"
#include "viewer/shell/command_line.h"
#include "viewer/shell/document.h"
#include "viewer/shell/headless_output.h"
#include "viewer/shell/headless_watch.h"
#include "viewer/shell/scene_assembly.h"
#include "viewer/shell/window_module.h"

namespace {

// Exit statuses: 1 when the run fails, 2 when the command line itself is rejected.
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

void printLine(const std::string& text) {
    std::fprintf(stderr, "kestrelview: %s\n", text.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    using namespace kestrel;
    CliOptions options;
    std::string error;
    // argv[0] is skipped, so only the arguments proper are parsed.
    if (!parseCommandLine(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        printLine(error + " (see kestrelview --help)");
        return kExitUsage;
    }
    if (options.help) {
        std::fputs(helpText().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::fputs(versionText().c_str(), stdout);
        return 0;
    }

    // --check runs on its own, before the choice between window and headless, and its result is
    // the exit status.
    if (options.check) {
        return runCheck(options);
    }

    if (!options.headless()) {
        // An empty optional means the window module could not be loaded, and `error` then holds
        // the reason.
        if (std::optional<int> status = runWindowModule(argc, argv, error)) {
            return *status;
        }
        printLine("cannot load the viewer's window: " + error);
        return kExitFailure;
    }
    Document document;
    std::vector<std::string> warnings;
    // Warnings are printed even when assembly fails, before the error that stopped it.
    const bool assembled = assembleScene(document.panel(), options, warnings, error);
    for (const std::string& warning : warnings) {
        printLine("warning: " + warning);
    }
    if (!assembled) {
        printLine(error);
        return kExitFailure;
    }
    if (options.watch) {
        // printLine serves as the report, so messages from the watch carry the same program prefix
        // as the others.
        return watchAndRewrite(document.panel(), options, printLine) ? 0 : kExitFailure;
    }
    if (!writeOutputs(document.panel(), options, error)) {
        printLine(error);
        return kExitFailure;
    }
    return 0;
}
