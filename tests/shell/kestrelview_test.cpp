// kestrelview run as a process, the way a user runs it: pictures, OBJ files
// and projects from the command line, what happens with bad input, and the
// viewer window on the test program's private X server.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "platform/x11/x11_display.h"
#include "shared/object_counter.h"
#include "tests/capture/x_session.h"
#include "tests/support/file_bytes.h"
#include "tests/support/recording_dialogs.h"
#include "tests/support/run_process.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"
#include "viewer/imaging/codecs/image_codec.h"
#include "viewer/panel/mesh_texture.h"
#include "viewer/panel/obj_export.h"
#include "viewer/panel/panel_model.h"
#include "viewer/panel/project_io.h"
#include "viewer/shell/command_line.h"
#include "viewer/shell/headless_output.h"
#include "viewer/shell/scene_assembly.h"

namespace kestrel {
namespace {

using test::fileBytes;
using test::writeBytes;

namespace fs = std::filesystem;
using test::runProcess;

const std::string kProgram = std::string(KESTREL_BIN_DIR) + "/kestrelview";
const std::string kExamples = KESTREL_EXAMPLES_DIR;
const std::string kSphere = kExamples + "/sphere.png";
const std::string kTorus = kExamples + "/torus.tga";
const std::string kChecker = kExamples + "/checker_512.png";

// Counts newline characters, so a one-line message that ends in '\n' counts as 1, and a last line
// with no '\n' after it is not counted.
int lineCount(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// The variables named after the arguments are the ones the run goes without, so a picture here
// shows the --output path never needs DISPLAY or WAYLAND_DISPLAY.
TEST(Kestrelview, RendersThePictureWithoutADisplay) {
    test::TempDir dir;
    const std::string picture = dir.file("sphere.png");
    // No display: the headless path must not need one.
    const auto run = runProcess(kProgram, {"--output", picture, "--size", "320x240", kSphere},
                                {"DISPLAY", "WAYLAND_DISPLAY"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // A successful headless run prints nothing to stderr, not even warnings.
    EXPECT_EQ(run.err, "");

    DecodedImage image;
    const auto bytes = fileBytes(picture);
    // Decoding the written file back proves it is a readable PNG of exactly the requested 320x240
    // size.
    ASSERT_TRUE(pngCodec().decode(bytes, {}, image).ok());
    ASSERT_EQ(image.width, 320);
    ASSERT_EQ(image.height, 240);
    // Pixels are stored row by row, so (x, y) sits at y * 320 + x; for example (319, 239) is index
    // 76799, the last one.
    auto at = [&](int x, int y) { return image.pixels[size_t(y) * 320 + size_t(x)]; };
    // Each of the four corners lies outside the mesh and must read as the all-zero pixel value.
    for (auto [x, y] : {std::pair{0, 0}, {319, 0}, {0, 239}, {319, 239}}) {
        EXPECT_EQ(at(x, y), 0u) << x << "," << y;
    }
    // Below and right of the centre, clear of the marker's arrows and the
    // axis line: the lit grey of the selected mesh.
    const uint32_t grey = at(160 + 25, 120 + 25);
    // Red is the low byte, green the next and blue the third; a grey of 0x808080 gives r = g = b =
    // 0x80, which passes both the equality checks and the brightness check.
    const uint32_t r = grey & 0xFF, g = (grey >> 8) & 0xFF, b = (grey >> 16) & 0xFF;
    // Above 40 rules out an unlit, near-black mesh; equal channels rule out a tinted one.
    EXPECT_GT(r, 40u);
    EXPECT_EQ(r, g);
    EXPECT_EQ(g, b);
}

TEST(Kestrelview, TheProgramWritesTheFilesItsLibrariesWrite) {
    // The program is built apart from the window and its libraries; its
    // files must be those the same command line gives in this process, byte
    // for byte.
    test::TempDir dir;
    // The inputs cover stitching, level, size, light and texture, so each option must reach the
    // files the same way in both paths.
    const std::vector<std::string> inputs = {kSphere,   "--stitch", "torus",     kTorus,
                                             "--level", "17",       "--size",    "320x240",
                                             "--light", "studio",   "--texture", kChecker};
    // Builds the three output flags for one folder, so the two runs' command lines differ only in
    // where they write.
    auto outputsIn = [&](const std::string& folder) {
        return std::vector<std::string>{"--output",       folder + "/picture.png",
                                        "--export-obj",   folder + "/shapes.obj",
                                        "--save-project", folder + "/scene.krv"};
    };
    fs::create_directories(dir.path() / "program");
    fs::create_directories(dir.path() / "here");
    std::vector<std::string> args = outputsIn(dir.file("program"));
    args.insert(args.end(), inputs.begin(), inputs.end());
    // Running without a display forces the headless path in the program, which the in-process run
    // also takes.
    const auto run = runProcess(kProgram, args, {"DISPLAY", "WAYLAND_DISPLAY"});
    ASSERT_EQ(run.exitCode, 0) << run.err;

    args = outputsIn(dir.file("here"));
    args.insert(args.end(), inputs.begin(), inputs.end());
    // Parse, assemble, then write: the same three steps the program is expected to take, each one
    // stopping the test with its error text if it fails.
    CliOptions options;
    std::string error;
    ASSERT_TRUE(parseCommandLine(args, options, error)) << error;
    Scene scene;
    PanelModel model(scene);
    // Warnings are collected but not compared; only the written files matter here.
    std::vector<std::string> warnings;
    ASSERT_TRUE(assembleScene(model, options, warnings, error)) << error;
    ASSERT_TRUE(writeOutputs(model, options, error)) << error;

    for (const char* file : {"picture.png", "shapes.obj", "scene.krv"}) {
        const auto fromProgram = fileBytes(dir.file(std::string("program/") + file));
        // An empty file from both sides would otherwise compare equal and pass.
        EXPECT_FALSE(fromProgram.empty()) << file;
        EXPECT_TRUE(fromProgram == fileBytes(dir.file(std::string("here/") + file))) << file;
    }
}

TEST(Kestrelview, ExportsTheMeshesAsObj) {
    test::TempDir dir;
    const std::string obj = dir.file("scene.obj");
    // The texture follows the sphere and so applies to it, while the torus gets none.
    const auto run = runProcess(
        kProgram, {"--export-obj", obj, "--level", "9", kSphere, "--texture", kChecker, kTorus});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto bytes = fileBytes(obj);
    const std::string text(bytes.begin(), bytes.end());
    // The OBJ names its material file by the same stem, written beside it.
    EXPECT_NE(text.find("mtllib scene.mtl\n"), std::string::npos);
    EXPECT_NE(text.find("\no Mesh 2\n"), std::string::npos);
    size_t vertices = 0;
    // Searching for "\nv " counts only vertex-position lines: "vn" and "vt" lines lack the space,
    // and a match must follow a newline.
    for (size_t at = text.find("\nv "); at != std::string::npos; at = text.find("\nv ", at + 1)) {
        ++vertices;
    }
    // Two meshes at 81 vertices each; 81 is 9 × 9 at level 9, and the axis marker adds none.
    EXPECT_EQ(vertices, 2u * 81);
    const auto mtl = fileBytes(dir.file("scene.mtl"));
    // The material refers to the texture by its absolute path, so the OBJ still loads when opened
    // from another folder.
    EXPECT_NE(std::string(mtl.begin(), mtl.end()).find("map_Kd " + fs::absolute(kChecker).string()),
              std::string::npos);
}

TEST(Kestrelview, SavesTheProjectThePanelWould) {
    test::TempDir dir;
    const std::string saved = dir.file("cli.krv");
    const auto run = runProcess(kProgram, {"--save-project", saved, "--level", "17", kSphere,
                                           "--texture", kChecker, kTorus});
    ASSERT_EQ(run.exitCode, 0) << run.err;

    // The same inputs through the panel's operations in a fresh run.
    objectCounter() = 0;
    test::RecordingDialogs reported;
    // Messages the panel would show go to `reported` instead of to a window.
    ScopedDialogs collect(reported);
    Scene scene;
    PanelModel model(scene);
    ASSERT_TRUE(model.setLevel(17));
    // The marker comes before the meshes, and the texture goes to the first mesh before the torus
    // is added: the same order as in the program's scene, which the byte comparison depends on.
    model.createAxisMarker();
    const int32_t first = model.addSculptFromFile(kSphere);
    // The image list is rebuilt after each add, just as the panel does.
    model.imageList().rebuildImageList();
    ASSERT_TRUE(setTextureFromFile(model.scene(), first, kChecker));
    model.addSculptFromFile(kTorus);
    model.imageList().rebuildImageList();
    std::string error;
    const std::string expected = dir.file("panel.krv");
    ASSERT_TRUE(saveProject(model, expected, error)) << error;
    EXPECT_EQ(fileBytes(saved), fileBytes(expected));

    // Read back by the program and saved again: the same bytes.
    const std::string again = dir.file("again.krv");
    // Loading the saved project and saving it again must give identical bytes, so nothing is lost
    // or reordered on the way through.
    const auto rerun = runProcess(kProgram, {"--save-project", again, saved});
    ASSERT_EQ(rerun.exitCode, 0) << rerun.err;
    EXPECT_EQ(fileBytes(again), fileBytes(saved));
}

TEST(Kestrelview, StitchingReachesEveryOutput) {
    test::TempDir dir;
    const auto run =
        runProcess(kProgram, {"--export-obj", dir.file("s.obj"), "--save-project",
                              dir.file("s.krv"), "--output", dir.file("s.png"), "--level", "9",
                              kSphere, kTorus, "--stitch", "plane,mirror"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto plain =
        runProcess(kProgram, {"--output", dir.file("plain.png"), "--level", "9", kSphere, kTorus});
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    // The unstitched run writes a different picture, showing the stitch reaches the render as well
    // as the files.
    EXPECT_NE(fileBytes(dir.file("s.png")), fileBytes(dir.file("plain.png")));

    // The same scene through the panel's operations.
    objectCounter() = 0;
    test::RecordingDialogs reported;
    ScopedDialogs collect(reported);
    Scene scene;
    PanelModel model(scene);
    ASSERT_TRUE(model.setLevel(9));
    model.createAxisMarker();
    model.addSculptFromFile(kSphere);
    const int32_t torus = model.addSculptFromFile(kTorus);
    model.imageList().rebuildImageList();
    ASSERT_TRUE(model.setMeshStitch(torus, {StitchType::Plane, true, false}));
    const auto obj = fileBytes(dir.file("s.obj"));
    // The OBJ text is built from the replayed scene, with the material name the program would
    // write.
    EXPECT_EQ(std::string(obj.begin(), obj.end()), buildObjText(scene, "s.mtl").obj);
    std::string error;
    ASSERT_TRUE(saveProject(model, dir.file("panel.krv"), error)) << error;
    EXPECT_EQ(fileBytes(dir.file("s.krv")), fileBytes(dir.file("panel.krv")));
}

TEST(Kestrelview, BadInputFailsWithOneLineAndNoOutput) {
    test::TempDir dir;
    const std::string broken = dir.file("broken.png");
    writeBytes(broken, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0});
    const std::string truncated = dir.file("cut.krv");
    writeBytes(truncated, {0xFF, 0xFE, 0xFF, 0x07, '0', 0});
    const std::string missing = dir.file("missing.tga");
    const std::string missingTexture = dir.file("missing-texture.png");

    struct Case {
        std::vector<std::string> inputs;
        // The path that the single error line must name.
        std::string named;
    };
    const Case cases[] = {
        {{kSphere, missing}, missing},
        {{broken}, broken},
        {{kSphere, "--texture", missingTexture}, missingTexture},
        {{truncated}, truncated},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--output",       dir.file("out.png"),
                                         "--export-obj",   dir.file("out.obj"),
                                         "--save-project", dir.file("out.krv")};
        args.insert(args.end(), c.inputs.begin(), c.inputs.end());
        // An earlier output stays as it was.
        writeBytes(dir.file("out.krv"), {1, 2, 3});
        const auto run = runProcess(kProgram, args);
        EXPECT_NE(run.exitCode, 0) << c.named;
        EXPECT_EQ(lineCount(run.err), 1) << run.err;
        EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
        // No output at all may appear, including the .mtl that goes with the .obj.
        EXPECT_FALSE(fs::exists(dir.file("out.png"))) << c.named;
        EXPECT_FALSE(fs::exists(dir.file("out.obj"))) << c.named;
        EXPECT_FALSE(fs::exists(dir.file("out.mtl"))) << c.named;
        EXPECT_EQ(fileBytes(dir.file("out.krv")), (std::vector<uint8_t>{1, 2, 3})) << c.named;
    }
    // Nothing but the files the test wrote.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 3);
}

TEST(Kestrelview, OpensTheViewerWindowWithoutAnOutputOption) {
    std::unique_ptr<X11Display> display = X11Display::open();
    ASSERT_NE(display, nullptr);
    // With no output option, the program opens its window instead of rendering headless.
    test::Process viewer(kProgram, {kSphere});
    ASSERT_TRUE(viewer.started());
    // The window is mapped under its title, or the program has ended.
    bool shown = false;
    // Stops waiting early if the viewer exits, so that its stderr can be shown instead of a
    // timeout.
    ASSERT_TRUE(test::waitUntil([&] {
        shown = test::findShownWindow(*display, "krv - Untitled").has_value();
        return shown || !viewer.running();
    })) << "no window within the deadline";
    // wait() is reached only when `shown` is false, and then yields the exited viewer's stderr.
    EXPECT_TRUE(shown) << viewer.wait().err;
    EXPECT_TRUE(viewer.running());
    // Other programs find the viewer by its window class.
    if (const auto window = test::findShownWindow(*display, "krv - Untitled")) {
        XClassHint hint{};
        // XGetClassHint returns zero on failure; on success both strings are allocated by Xlib and
        // freed below.
        ASSERT_NE(XGetClassHint(display->get(), window->window, &hint), 0);
        EXPECT_STREQ(hint.res_class, "CKRVMainFrame");
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    viewer.stop();
}

// A missing second input opens the viewer anyway, with a message box shown next to the main
// window.
TEST(Kestrelview, AnUnreadableInputOpensTheViewerWithAMessage) {
    std::unique_ptr<X11Display> display = X11Display::open();
    ASSERT_NE(display, nullptr);
    test::TempDir dir;
    test::Process viewer(kProgram, {kSphere, dir.file("missing.png")});
    ASSERT_TRUE(viewer.started());
    bool boxShown = false;
    ASSERT_TRUE(test::waitUntil([&] {
        // Both windows must be up together: the box by itself would not show that the viewer
        // survived the error.
        boxShown = test::findShownWindow(*display, "KRV ( Kestrel )").has_value() &&
                   test::findShownWindow(*display, "krv - Untitled").has_value();
        return boxShown || !viewer.running();
    })) << "no message box within the deadline";
    EXPECT_TRUE(boxShown) << viewer.wait().err;
    viewer.stop();
}

TEST(Kestrelview, TheProgramItselfLoadsNeitherQtNorX11) {
    // The window lives in a module loaded only when a window is wanted, so
    // the headless runs pay for none of it. The dynamic loader lists what the
    // program loads at its start when asked to.
    const test::ScopedEnv listOnly("LD_TRACE_LOADED_OBJECTS", "1");
    const auto listed = runProcess(kProgram, {});
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    // libc must appear in the list, which proves the listing happened; otherwise the absent names
    // below would prove nothing.
    ASSERT_NE(listed.out.find("libc.so"), std::string::npos) << listed.out;
    // None of the Qt, X11, xcb or GL libraries may be linked directly into the program itself.
    for (const char* library : {"libQt6", "libX11", "libxcb", "libGL"}) {
        EXPECT_EQ(listed.out.find(library), std::string::npos) << library << "\n" << listed.out;
    }
}

TEST(Kestrelview, WithoutAReachableDisplayTheViewerSaysSoInOneLine) {
    // Qt alone would abort the process here.
    for (const std::optional<std::string>& display :
         {std::optional<std::string>{}, std::optional<std::string>{":4095"}}) {
        const test::ScopedEnv setDisplay("DISPLAY", display);
        const auto run = runProcess(kProgram, {kSphere}, {"WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
        // Exit code 1 marks a run-time failure, unlike the 2 that usage errors give.
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_EQ(lineCount(run.err), 1) << run.err;
        EXPECT_NE(run.err.find("cannot open the display"), std::string::npos) << run.err;
    }
}

TEST(Kestrelview, AnInstalledViewerFindsItsWindowModule) {
    test::TempDir dir;
    // Installs the build into a temporary prefix, so the program must find its module by where it
    // was installed and not by the build tree.
    const auto install = runProcess(
        KESTREL_CMAKE_COMMAND, {"--install", KESTREL_BUILD_DIR, "--prefix", dir.path().string()});
    ASSERT_EQ(install.exitCode, 0) << install.err;
    const std::string installed = dir.file("bin/kestrelview");
    // The module answers (no display here), so it was found beside the
    // installed program's library folder...
    const auto run =
        runProcess(installed, {kSphere}, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
    // "cannot open the display" can only come from the window module, so reaching this message
    // shows the module was loaded.
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find("cannot open the display"), std::string::npos) << run.err;

    // ...and without it the program says what is missing.
    for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
        if (entry.path().filename() == "kestrelview-window.so") {
            fs::remove(entry.path());
            break;
        }
    }
    const auto missing = runProcess(installed, {kSphere}, {"DISPLAY", "WAYLAND_DISPLAY"});
    EXPECT_EQ(missing.exitCode, 1) << missing.err;
    EXPECT_EQ(lineCount(missing.err), 1) << missing.err;
    EXPECT_NE(missing.err.find("kestrelview-window.so"), std::string::npos) << missing.err;
    // The headless paths do not need it.
    const auto headless = runProcess(installed, {"--output", dir.file("out.png"), kSphere});
    EXPECT_EQ(headless.exitCode, 0) << headless.err;
}

TEST(Kestrelview, HelpVersionAndUsageErrors) {
    const auto help = runProcess(kProgram, {"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--output FILE"), std::string::npos);
    EXPECT_NE(help.out.find("800x600"), std::string::npos);

    const auto version = runProcess(kProgram, {"--version"});
    EXPECT_EQ(version.exitCode, 0);
    // rfind at position 0 returning 0 means the version text starts with "kestrelview ".
    EXPECT_EQ(version.out.rfind("kestrelview ", 0), 0u) << version.out;

    // Each case is a usage error: level 5, an unknown stitch type, and a stitch given before any
    // input to apply to.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--level", "5", kSphere},
                                                 {kSphere, "--stitch", "cube"},
                                                 {"--stitch", "torus", kSphere}}) {
        const auto usage = runProcess(kProgram, args);
        // args[1] labels the failing case, for example "5" for the level case.
        EXPECT_EQ(usage.exitCode, 2) << args[1];
        EXPECT_EQ(lineCount(usage.err), 1) << usage.err;
    }
    EXPECT_NE(help.out.find("--stitch TYPE"), std::string::npos);
}

}  // namespace
}  // namespace kestrel
