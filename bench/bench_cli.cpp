// Whole-process time of `kestrelview --output` for one sculpt map at
// 800 x 600, beside Debian's f3d rendering our `--export-obj` file of the
// same map to a picture of the same size, in the same run.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_process.h"
#include "tests/support/temp_dir.h"

namespace {

using kestrel::test::runProcess;

constexpr int kRuns = 10;

struct Timing {
    double medianMs = 0;
    double minMs = 0;
    bool ok = false;
    std::string failure;
};

// Runs the command kRuns times after one warm-up run; stops at a failure.
Timing timeRuns(const std::string& program, const std::vector<std::string>& args,
                const std::string& output) {
    Timing timing;
    std::vector<double> ms;
    for (int run = 0; run <= kRuns; ++run) {
        std::filesystem::remove(output);
        const auto start = std::chrono::steady_clock::now();
        const auto result = runProcess(program, args);
        const auto end = std::chrono::steady_clock::now();
        if (result.exitCode != 0 || !std::filesystem::exists(output)) {
            std::istringstream err(result.err);
            std::getline(err, timing.failure);
            timing.failure = "exit status " + std::to_string(result.exitCode) +
                             (timing.failure.empty() ? "" : ": " + timing.failure);
            return timing;
        }
        if (run > 0) {
            ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        }
    }
    std::sort(ms.begin(), ms.end());
    timing.medianMs = ms[ms.size() / 2];
    timing.minMs = ms.front();
    timing.ok = true;
    return timing;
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

}  // namespace

int main() {
    const std::string program = std::string(KESTREL_BIN_DIR) + "/kestrelview";
    const std::string sphere = std::string(KESTREL_EXAMPLES_DIR) + "/sphere.png";
    kestrel::test::TempDir dir;

    std::printf("Whole process, one 64 x 64 sculpt map to an 800 x 600 PNG, median of %d runs\n",
                kRuns);
    const std::string picture = dir.file("kestrel.png");
    const Timing ours =
        timeRuns(program, {"--output", picture, "--size", "800x600", sphere}, picture);
    if (!ours.ok) {
        std::printf("kestrelview --output failed (%s)\n", ours.failure.c_str());
        return 1;
    }
    std::printf("  kestrelview --output : %8.1f ms (min %.1f)\n", ours.medianMs, ours.minMs);

    const std::string obj = dir.file("sphere.obj");
    if (runProcess(program, {"--export-obj", obj, sphere}).exitCode != 0) {
        std::printf("kestrelview --export-obj failed; no comparison\n");
        return 1;
    }
    const std::string f3d = findInPath("f3d");
    if (f3d.empty()) {
        std::printf("  f3d not installed (tools/setup.sh bench installs it); no comparison\n");
        return 0;
    }
    // --dry-run: no user configuration; f3d needs a display for its window.
    const std::string theirs = dir.file("f3d.png");
    const Timing reference =
        timeRuns(f3d, {"--dry-run", "--resolution=800,600", "--output=" + theirs, obj}, theirs);
    if (!reference.ok) {
        std::printf("  f3d --output failed (%s; it needs a display); no comparison\n",
                    reference.failure.c_str());
        return 0;
    }
    std::printf("  f3d --output         : %8.1f ms (min %.1f), our --export-obj file\n",
                reference.medianMs, reference.minMs);
    std::printf("  ratio kestrelview / f3d: %.2f\n", ours.medianMs / reference.medianMs);
    return 0;
}
