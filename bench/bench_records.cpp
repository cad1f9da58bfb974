// Region detection against the step-by-step growth it reproduces, and
// project files saved and loaded through real files.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "capture/detect_region.h"
#include "tests/support/detect_region_literal.h"
#include "viewer/panel/project_file.h"

namespace {

using Clock = std::chrono::steady_clock;

// Mean milliseconds per call of `fn` over `runs` calls.
template <typename Fn>
double millisecondsPerRun(int runs, Fn&& fn) {
    // The clock is read once before and once after the whole loop, so the mean includes the loop's
    // own cost; for example, 200 calls taking 50 ms in all give 0.25 ms.
    const auto start = Clock::now();
    for (int i = 0; i < runs; ++i) {
        fn();
    }
    const std::chrono::duration<double, std::milli> elapsed = Clock::now() - start;
    return elapsed.count() / runs;
}

// Paints a 512 x 512 block of 0x00FFFFFF into a 1920 x 1080 picture and starts both detections at
// (956, 556), the block's centre (700 + 256, 300 + 256). It returns 1 if the fast result differs
// from the step-by-step one, 0 otherwise.
int benchDetectRegion() {
    constexpr int32_t kWidth = 1920;
    constexpr int32_t kHeight = 1080;
    // Every pixel outside the block keeps this background value.
    std::vector<uint32_t> picture(static_cast<size_t>(kWidth) * kHeight, 0x00C0C0C0);
    // Rows 300 to 811 and columns 700 to 1211 give exactly 512 of each.
    for (int32_t y = 300; y < 812; ++y) {
        for (int32_t x = 700; x < 1212; ++x) {
            picture[static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)] = 0x00FFFFFF;
        }
    }
    kestrel::Rect fast{};
    kestrel::Rect literal{};
    const double fastMs = millisecondsPerRun(
        200, [&] { fast = kestrel::detectRegion(picture.data(), kWidth, kHeight, 956, 556); });
    // The step-by-step version gets only 3 runs against 200; the printed ratio divides its mean by
    // the fast mean.
    const double literalMs = millisecondsPerRun(3, [&] {
        literal = kestrel::test::detectRegionLiteral(picture.data(), kWidth, kHeight, 956, 556);
    });
    std::printf("detectRegion, 512 x 512 white area in 1920 x 1080: %.3f ms\n", fastMs);
    std::printf("step-by-step growth re-checking the rectangle:     %.1f ms (%.0f x slower)\n",
                literalMs, literalMs / fastMs);
    std::printf("region (%d, %d, %d x %d)\n", fast.x, fast.y, fast.width, fast.height);
    if (fast != literal) {
        std::printf("MISMATCH with the step-by-step result\n");
        return 1;
    }
    return 0;
}

// Each of the 100 iterations adds one record and one mesh. The mesh's sculpt entry carries the
// record's path, so every mesh refers to its own record.
kestrel::ProjectFile hundredOfEach() {
    kestrel::ProjectFile project;
    for (int i = 0; i < 100; ++i) {
        kestrel::SyncData record{};
        record.setPath("c:\\drap\\items\\item" + std::to_string(i) + ".drp");
        record.tag = i;
        record.peerScale[0] = record.peerScale[1] = record.peerScale[2] = 1.0f;
        for (int p = 0; p < kestrel::kSyncPixelCount; ++p) {
            // The product wraps in unsigned arithmetic, and the mask keeps only the low 24 bits,
            // so the top byte is always zero.
            record.pixels[p] = static_cast<uint32_t>(p * 2654435761u + i) & 0x00FFFFFF;
        }
        project.syncRecords.push_back(record);

        kestrel::ProjectMesh mesh;
        mesh.name = "Mesh " + std::to_string(2 * i + 1);
        mesh.move = {0.1f * i, 0, 0};
        mesh.sculpt = {2, "tex " + std::to_string(2 * i + 2), record.pathUtf8()};
        mesh.texture = {0, "tex " + std::to_string(i + 500), "/home/user/paint/skin.png"};
        project.meshes.push_back(mesh);
    }
    return project;
}

// Saves the same project 20 times to one file in a temporary directory, loads it back 20 times,
// and times encoding alone. The file size is read before the directory is removed. Only then are
// the results checked.
int benchProjectFile() {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / "kestrel-bench-records";
    fs::create_directories(dir);
    const std::string path = (dir / "bench.krv").string();
    const kestrel::ProjectFile project = hundredOfEach();
    std::string error;
    bool ok = true;

    const double saveMs =
        millisecondsPerRun(20, [&] { ok = kestrel::saveProjectFile(path, project, error) && ok; });
    kestrel::ProjectFile loaded;
    const double loadMs =
        millisecondsPerRun(20, [&] { ok = kestrel::loadProjectFile(path, loaded, error) && ok; });
    const double encodeMs = millisecondsPerRun(20, [&] { (void)kestrel::encodeProject(project); });
    const auto size = fs::file_size(path);
    fs::remove_all(dir);
    // The round trip is judged only by the error flag and the two counts coming back as 100.
    if (!ok || loaded.meshes.size() != 100 || loaded.syncRecords.size() != 100) {
        std::printf("project round trip failed: %s\n", error.c_str());
        return 1;
    }
    std::printf("project with 100 meshes and 100 SyncData records (%ju bytes):\n",
                static_cast<uintmax_t>(size));
    std::printf("  save %.2f ms (encode alone %.2f ms; the rest is write, fsync, rename)\n", saveMs,
                encodeMs);
    std::printf("  load %.2f ms\n", loadMs);
    return 0;
}

}  // namespace

int main() {
    // Bitwise OR rather than `||` runs both benchmarks even when the first fails; the exit code is
    // nonzero if either returned 1.
    return benchDetectRegion() | benchProjectFile();
}
