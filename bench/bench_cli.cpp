// Whole-process time of `kestrelview --output` for one sculpt map at
// 800 x 600, beside Debian's f3d rendering our `--export-obj` file of the
// same map to a picture of the same size, in the same run. The two programs
// take turns run by run, so that a change of load on the machine weighs on
// both alike.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/private_x_server.h"
#include "tests/support/run_process.h"
#include "tests/support/temp_dir.h"

namespace {

using kestrel::test::runProcess;

constexpr int kRuns = 15;

// One program with its arguments and the picture it writes.
struct Command {
    std::string program;
    std::vector<std::string> args;
    std::string output;
    std::vector<std::string> unsetEnv;
    std::vector<double> ms;
};

// Runs the command once; the elapsed wall time, or the reason it failed.
bool runTimed(Command& command, double& ms, std::string& failure) {
    std::filesystem::remove(command.output);
    const auto start = std::chrono::steady_clock::now();
    const auto result = runProcess(command.program, command.args, command.unsetEnv);
    const auto end = std::chrono::steady_clock::now();
    if (result.exitCode != 0 || !std::filesystem::exists(command.output)) {
        std::istringstream err(result.err);
        std::getline(err, failure);
        failure = (result.exitCode < 0 ? std::string("killed by a signal")
                                       : "exit status " + std::to_string(result.exitCode)) +
                  (failure.empty() ? "" : ": " + failure);
        return false;
    }
    ms = std::chrono::duration<double, std::milli>(end - start).count();
    return true;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double minimum(const std::vector<double>& values) {
    return *std::min_element(values.begin(), values.end());
}

std::string findInPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const auto candidate = std::filesystem::path(dir) / name;
        if (!dir.empty() && ::access(candidate.c_str(), X_OK) == 0) {
            return candidate.string();
        }
    }
    return {};
}

// Times the commands in turns, after one warm-up run of each (file cache,
// Mesa's shader cache); false with the message printed at a failure.
bool timeInTurns(std::vector<Command*> commands) {
    double ms = 0;
    std::string failure;
    for (int run = 0; run <= kRuns; ++run) {
        for (Command* command : commands) {
            if (!runTimed(*command, ms, failure)) {
                std::printf("  %s failed (%s)\n", command->program.c_str(), failure.c_str());
                return false;
            }
            if (run > 0) {
                command->ms.push_back(ms);
            }
        }
    }
    return true;
}

void printTiming(const char* label, const Command& command) {
    std::printf("  %-22s: %8.1f ms (min %.1f)\n", label, median(command.ms), minimum(command.ms));
}

}  // namespace

int main() {
    const std::string program = std::string(KESTREL_BIN_DIR) + "/kestrelview";
    const std::string sphere = std::string(KESTREL_EXAMPLES_DIR) + "/sphere.png";
    kestrel::test::TempDir dir;

    std::printf("Whole process, one 64 x 64 sculpt map to an 800 x 600 PNG, median of %d runs\n",
                kRuns);
    // Ours renders off-screen without any display.
    const std::string picture = dir.file("kestrel.png");
    Command ours{
        program, {"--output", picture, "--size", "800x600", sphere}, picture, {"DISPLAY"}, {}};

    const std::string obj = dir.file("sphere.obj");
    const std::string f3d = findInPath("f3d");
    if (f3d.empty() || runProcess(program, {"--export-obj", obj, sphere}).exitCode != 0) {
        if (!timeInTurns({&ours})) {
            return 1;
        }
        printTiming("kestrelview --output", ours);
        std::printf(f3d.empty() ? "  f3d not installed (tools/setup.sh bench installs it); no "
                                  "comparison\n"
                                : "  kestrelview --export-obj failed; no comparison\n");
        return f3d.empty() ? 0 : 1;
    }

    // --dry-run: no user configuration. Debian's f3d 1.3 renders through an
    // X window even for --output; without a display it dies, so it gets a
    // private Xvfb (started outside the timed runs).
    const std::string theirPicture = dir.file("f3d.png");
    Command theirs{f3d,
                   {"--dry-run", "--resolution=800,600", "--output=" + theirPicture, obj},
                   theirPicture,
                   {"DISPLAY"},
                   {}};
    double ms = 0;
    std::string failure;
    std::unique_ptr<kestrel::test::PrivateXServer> server;
    const char* where = "without a display";
    if (!runTimed(theirs, ms, failure)) {
        std::printf("  f3d --output without a display failed (%s); f3d runs on a private Xvfb\n",
                    failure.c_str());
        std::string error;
        server = kestrel::test::PrivateXServer::start("1280x1024x24", &error);
        if (!server) {
            std::printf("  no Xvfb for f3d (%s); no comparison\n", error.c_str());
            return 0;
        }
        theirs.unsetEnv.clear();
        where = "on a private Xvfb";
    }
    if (!timeInTurns({&ours, &theirs})) {
        return 1;
    }
    printTiming("kestrelview --output", ours);
    std::printf("  %-22s: %8.1f ms (min %.1f), our --export-obj file, %s\n", "f3d --output",
                median(theirs.ms), minimum(theirs.ms), where);
    std::printf("  ratio kestrelview / f3d: %.3f (goal at most 0.15)\n",
                median(ours.ms) / median(theirs.ms));
    return 0;
}
