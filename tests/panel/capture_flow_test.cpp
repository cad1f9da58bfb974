// The panel's live capture flow on a real scene, with a scripted desktop, a
// scripted capture tool that writes a real "texture.ini", scripted answers
// and real saved files.

#include "viewer/panel/capture_flow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "shared/texture_ini.h"
#include "tests/support/fake_desktop_windows.h"
#include "tests/support/fake_process_runner.h"
#include "tests/support/recording_dialogs.h"
#include "tests/support/temp_dir.h"
#include "viewer/imaging/desktop_capture_source.h"

namespace kestrel {
namespace {

namespace fs = std::filesystem;
using test::FakeDesktopWindows;
using test::FakeWindow;
using Timer = CaptureOutcome::Timer;

// Device-order colours of the painted window and their pixel words.
constexpr uint32_t kDeviceWhite = 0xFFFFFF;
// Device order puts red in the high byte, the reverse of pixel words, so a window filled with
// kDeviceRed must come back as kRed in the texture.
constexpr uint32_t kDeviceRed = 0xFF0000;
constexpr uint32_t kRed = 0x0000FF;
// Green reads the same in both orders, so it serves both to paint windows and as the expected
// pixel word.
constexpr uint32_t kGreen = 0x00FF00;
// Not a colour painted in any window, so finding it shows the texture was left untouched.
constexpr uint32_t kOldPicture = 0x123456;  // the texture before the capture

// The scripted record names this title, and the reopen cases rely on a window being found again by
// it.
const std::string kTitle = "Paint - picture.bmp";
// The same 300 x 300 size as giveTexture's default texture.
const Rect kRegion{20, 10, 300, 300};

// The panel widget's part: records the window's states and answers the
// save dialog with a scripted path.
struct RecordingHost : CaptureHost {
    // Tests compare this list exactly, so the order and count of minimise, restore and save-dialog
    // calls matter.
    std::vector<std::string> events;
    std::string savePath;
    // Lets a test act on the flow while the save dialog is open, before a path is returned.
    std::function<void()> whileSaveDialogOpen;

    void minimiseMainWindow() override { events.push_back("minimise"); }
    void restoreMainWindow() override { events.push_back("restore"); }
    std::string askSavePath(const std::string& proposedName, const std::string& filter) override {
        events.push_back("save dialog " + proposedName + " " + filter);
        if (whileSaveDialogOpen) {
            whileSaveDialogOpen();
        }
        // An empty path is taken as a cancelled dialog.
        return savePath;
    }
};

// Sets a file's last-write time `seconds` from now.
void touch(const std::string& path, int seconds) {
    // The flow judges a record fresh by its last-write time against when the tool started, so
    // tests move that time forward to make a write count or back to make it stale.
    fs::last_write_time(path, fs::file_time_type::clock::now() + std::chrono::seconds(seconds));
}

class CaptureFlowTest : public ::testing::Test {
public:
    // Adds the painted window and a selected sculpt mesh; each test then decides whether the mesh
    // has a texture.
    CaptureFlowTest() {
        window = desktop.add(FakeWindow(kTitle, {200, 100, 800, 600}, kDeviceWhite));
        meshId = scene.createMesh();
        mesh().kind = MeshKind::Sculpt;
        mesh().selectFlags = kSelectedBit;
        panel.imageList().selectedMesh();
        // The capture tool as the user drives it: the chosen region, written
        // a few seconds after the tool started.
        runner.action = [this](const test::FakeProcessRunner::Call&) {
            if (toolWrites) {
                TextureIniRecord record;
                record.setTitle(kTitle);
                record.window = window;
                record.x = kRegion.x;
                record.y = kRegion.y;
                record.width = kRegion.width;
                record.height = kRegion.height;
                ASSERT_TRUE(writeTextureIni(iniPath(), record, nullptr));
                // Two seconds ahead puts the write past the second the tool started in; the
                // WrittenInTheStartingSecond case shows a time within that second does not count.
                touch(iniPath(), 2);
            }
        };
    }

    // Dereferences without a check; meshId names the mesh made in the constructor, which no test
    // removes.
    Mesh& mesh() { return *scene.findMesh(meshId); }
    // Null when textureId names no image, as with 4242 below.
    ImageBuffer* texture() { return scene.findImage(mesh().textureId); }
    // The same directory the flow is built with, so the flow reads the record this fixture writes.
    std::string iniPath() const { return textureIniPath(dir.path().string()); }

    // Gives the mesh a 300 x 300 texture file image.
    void giveTexture(int32_t side = 300) {
        const int32_t id = scene.createImage();
        ImageBuffer& image = *scene.findImage(id);
        image.allocatePixels(side, side);
        // Filling with kOldPicture lets tests tell whether a capture replaced the picture.
        std::fill(image.pixels.begin(), image.pixels.end(), kOldPicture);
        image.width = side;
        image.height = side;
        mesh().textureId = id;
    }
    bool texturePixelsAre(uint32_t word) {
        // all_of is true for an empty range, so a missing or empty texture is ruled out first to
        // keep it from passing.
        return texture() && !texture()->pixels.empty() &&
               std::all_of(texture()->pixels.begin(), texture()->pixels.end(),
                           [&](uint32_t p) { return p == word; });
    }
    // A capture of the painted window on a 300 x 300 texture, running.
    void captureRunning() {
        giveTexture();
        // Paints the region in device red so the capture's conversion to kRed can be checked.
        desktop.window(window).fill(kRegion, kDeviceRed);
        flow.startCapture();
        ASSERT_TRUE(flow.timerRunning());
        ASSERT_TRUE(texturePixelsAre(kRed));
        // Drops the minimise and restore of this first capture so tests see only later calls.
        host.events.clear();
        // The record was written in a second now past.
        touch(iniPath(), -5);
    }

    test::TempDir dir;
    test::RecordingDialogs dialogs;
    ScopedDialogs scoped{dialogs};
    FakeDesktopWindows desktop;
    DesktopCaptureSource source{desktop};
    test::FakeProcessRunner runner;
    RecordingHost host;
    Scene scene;
    PanelModel panel{scene};
    // Members are built in declaration order, so everything the flow is constructed from is
    // declared above it.
    CaptureFlow flow{panel, source, runner, host, dir.path().string()};
    WindowId window;
    int32_t meshId;
    // Set to false and the scripted tool writes nothing, leaving the record as it was.
    bool toolWrites = true;
};

TEST_F(CaptureFlowTest, CaptureTurnsTheSelectedTextureIntoTheWindowsRegion) {
    giveTexture();
    const int32_t textureId = mesh().textureId;
    desktop.window(window).fill(kRegion, kDeviceRed);

    const CaptureOutcome outcome = flow.startCapture();

    ASSERT_EQ(runner.calls.size(), 1u);
    // The tool's path is snapmate in the fixture's directory, and it gets no arguments.
    EXPECT_EQ(runner.calls[0].program, dir.file("snapmate"));
    EXPECT_TRUE(runner.calls[0].args.empty());
    // The main window is minimised for the tool and restored after it.
    EXPECT_EQ(host.events, (std::vector<std::string>{"minimise", "restore"}));
    // The existing texture image is reused rather than replaced.
    EXPECT_EQ(mesh().textureId, textureId);
    ImageBuffer& image = *texture();
    EXPECT_EQ(image.source, ImageSource::WindowCapture);
    ASSERT_NE(image.captureTarget, nullptr);
    EXPECT_EQ(image.captureTarget->window, window);
    EXPECT_EQ(image.captureTarget->title, kTitle);
    EXPECT_EQ(image.captureTarget->area, kRegion);
    EXPECT_TRUE(texturePixelsAre(kRed));
    // Restart starts the timer whose ticks copy the region; a preview refresh and a broadcast
    // announce the new picture.
    EXPECT_EQ(outcome.timer, Timer::Restart);
    EXPECT_EQ(outcome.saveEnabled, std::optional<bool>(true));
    EXPECT_TRUE(outcome.refreshPreview);
    EXPECT_TRUE(outcome.broadcastUpdate);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(CaptureFlowTest, AMeshWithoutTextureGetsANewCaptureImage) {
    // Names no image, so the capture has to create one; the image count shows exactly one was
    // added.
    mesh().textureId = 4242;  // names no image
    desktop.window(window).fill(kRegion, kDeviceRed);
    const int32_t imagesBefore = scene.imageCount();

    flow.startCapture();

    EXPECT_EQ(scene.imageCount(), imagesBefore + 1);
    ASSERT_NE(texture(), nullptr);
    EXPECT_EQ(texture()->source, ImageSource::WindowCapture);
    // The new image is tied to the fixture's capture source.
    EXPECT_EQ(texture()->captureSource, &source);
    EXPECT_TRUE(texturePixelsAre(kRed));
    EXPECT_TRUE(flow.timerRunning());
}

TEST_F(CaptureFlowTest, WithoutASelectedMeshTheTimerRunsAndTicksDoNothing) {
    giveTexture();
    // Clearing the selection after the texture exists leaves startCapture no mesh to capture into.
    mesh().selectFlags = 0;
    const CaptureOutcome outcome = flow.startCapture();
    EXPECT_EQ(outcome.timer, Timer::Restart);
    // The timer still restarts and "-> Save" stays enabled, but the texture keeps its old File
    // picture and a tick copies nothing from the window.
    EXPECT_TRUE(flow.saveEnabled());
    EXPECT_EQ(texture()->source, ImageSource::File);
    EXPECT_TRUE(texturePixelsAre(kOldPicture));

    const CaptureOutcome tick = flow.onCaptureTimer();
    EXPECT_FALSE(tick.repaintView);
    EXPECT_FALSE(tick.refreshPreview);
    EXPECT_EQ(desktop.copies(window), 0);
}

// A capture that ends without a fresh record stops the running one; the
// texture keeps its picture as a File image.
struct NoFreshRecord {
    const char* name;
    std::function<void(CaptureFlowTest&)> arrange;
    std::string message;  // shown to the user; empty for none
};

// gtest prints a parameter through PrintTo, so failures name the case instead of dumping its
// bytes.
void PrintTo(const NoFreshRecord& c, std::ostream* out) {
    *out << c.name;
}

class CaptureEndsWithoutAFreshRecord : public CaptureFlowTest,
                                       public ::testing::WithParamInterface<NoFreshRecord> {};

TEST_P(CaptureEndsWithoutAFreshRecord, TheTextureStopsFollowing) {
    // A first capture leaves a running WindowCapture texture in red; arrange then changes what the
    // second tool run leaves behind.
    captureRunning();
    GetParam().arrange(*this);

    const CaptureOutcome outcome = flow.startCapture();

    // The main window is minimised and restored even when the tool cannot start.
    EXPECT_EQ(host.events, (std::vector<std::string>{"minimise", "restore"}));
    // The second capture turns the texture back into a File image that keeps the red picture of
    // the first, and stops the timer.
    EXPECT_EQ(texture()->source, ImageSource::File);
    EXPECT_TRUE(texturePixelsAre(kRed));
    EXPECT_EQ(outcome.timer, Timer::Stop);
    EXPECT_FALSE(flow.timerRunning());
    EXPECT_TRUE(outcome.refreshPreview);
    EXPECT_TRUE(outcome.broadcastUpdate);
    if (GetParam().message.empty()) {
        EXPECT_TRUE(dialogs.messages.empty());
    } else {
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text, GetParam().message);
        // A shown message also carries detail text.
        EXPECT_FALSE(dialogs.messages[0].detail.empty());
    }
    // A tick afterwards leaves the picture alone.
    desktop.window(window).fill(kRegion, kGreen);
    EXPECT_FALSE(flow.onCaptureTimer().repaintView);
    EXPECT_TRUE(texturePixelsAre(kRed));
}

INSTANTIATE_TEST_SUITE_P(
    CaptureFlow, CaptureEndsWithoutAFreshRecord,
    ::testing::Values(
        NoFreshRecord{"Cancelled",
                      [](CaptureFlowTest& fixture) {
                          // The old record, pushed five seconds back, is not fresh.
                          fixture.toolWrites = false;
                          touch(fixture.iniPath(), -5);
                      },
                      ""},
        // Written no later than the second in which the tool started.
        NoFreshRecord{"WrittenInTheStartingSecond",
                      [](CaptureFlowTest& fixture) {
                          // Replaces the write with one that only stamps the existing record with
                          // the current time floored to whole seconds.
                          fixture.runner.action = [&fixture](const test::FakeProcessRunner::Call&) {
                              const auto now = fs::file_time_type::clock::now();
                              fs::last_write_time(fixture.iniPath(),
                                                  std::chrono::floor<std::chrono::seconds>(now));
                          };
                      },
                      ""},
        NoFreshRecord{"NoFileAtAll",
                      [](CaptureFlowTest& fixture) {
                          fixture.toolWrites = false;
                          // No record remains for the flow to read.
                          fs::remove(fixture.iniPath());
                      },
                      ""},
        NoFreshRecord{"ToolMissing",
                      [](CaptureFlowTest& fixture) {
                          // Without an action nothing is written, and the runner reports the
                          // program as not found.
                          fixture.runner.action = nullptr;
                          fixture.runner.outcome = {
                              ProcessOutcome::Kind::NotFound, 0,
                              "no program at " + fixture.dir.file("snapmate")};
                      },
                      kCannotStartCaptureTool},
        NoFreshRecord{"ShortRecord",
                      [](CaptureFlowTest& fixture) {
                          // Writes too few bytes to be a record, with a fresh time, so the record
                          // is found but cannot be read.
                          fixture.runner.action = [&fixture](const test::FakeProcessRunner::Call&) {
                              std::ofstream(fixture.iniPath(), std::ios::binary | std::ios::trunc)
                                  << "short";
                              touch(fixture.iniPath(), 2);
                          };
                      },
                      kCannotReadTextureIni}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(CaptureFlowTest, ARecordNamingAWindowThatHasGoneLeavesTheTextureAsItWas) {
    giveTexture();
    // The record still names this window id, but the desktop no longer has it.
    desktop.remove(window);
    flow.startCapture();
    EXPECT_EQ(texture()->source, ImageSource::File);
    EXPECT_EQ(texture()->captureTarget, nullptr);
    EXPECT_TRUE(texturePixelsAre(kOldPicture));
    // The timer runs on; its ticks find no capture texture.
    EXPECT_TRUE(flow.timerRunning());
    EXPECT_FALSE(flow.onCaptureTimer().repaintView);
    // No lost-window question comes, since no texture follows a window.
    EXPECT_TRUE(dialogs.questions.empty());
}

// What happens to the painted window between two ticks.
struct TickCase {
    const char* name;
    // Gets the flow too, so a case can run its own ticks before the tested one.
    std::function<void(FakeDesktopWindows&, WindowId, CaptureFlow&)> happen;
    uint32_t pixels;    // every texture pixel after the tick
    bool stillFollows;  // WindowCapture, timer running, "-> Save" enabled
    bool askedLost;     // the lost-window question
};

void PrintTo(const TickCase& c, std::ostream* out) {
    *out << c.name;
}

class CaptureTicks : public CaptureFlowTest, public ::testing::WithParamInterface<TickCase> {};

TEST_P(CaptureTicks, TheTextureFollowsTheWindow) {
    captureRunning();
    GetParam().happen(desktop, window, flow);

    const CaptureOutcome outcome = flow.onCaptureTimer();

    EXPECT_TRUE(texturePixelsAre(GetParam().pixels));
    // Ticks keep the texture at the region's size whatever happens to the window.
    EXPECT_EQ(texture()->width, kRegion.width);
    EXPECT_EQ(texture()->source,
              GetParam().stillFollows ? ImageSource::WindowCapture : ImageSource::File);
    EXPECT_EQ(flow.timerRunning(), GetParam().stillFollows);
    EXPECT_EQ(flow.saveEnabled(), GetParam().stillFollows);
    // A repaint is asked for only while the texture still follows the window.
    EXPECT_EQ(outcome.repaintView, GetParam().stillFollows);
    EXPECT_TRUE(outcome.refreshPreview);
    // Losing the window turns the texture into a File image, drops its target and stops the timer.
    if (GetParam().askedLost) {
        EXPECT_EQ(dialogs.questions, std::vector<std::string>{kLostWindowQuestion});
        EXPECT_EQ(outcome.timer, Timer::Stop);
        EXPECT_EQ(outcome.saveEnabled, std::optional<bool>(false));
        EXPECT_EQ(texture()->captureTarget, nullptr);
        // Later ticks leave the picture alone.
        EXPECT_FALSE(flow.onCaptureTimer().refreshPreview);
    } else {
        EXPECT_TRUE(dialogs.questions.empty());
        EXPECT_EQ(outcome.timer, Timer::Keep);
    }
    EXPECT_TRUE(host.events.empty());  // answered No: no save dialog
}

// Reopened windows get a new id and another place and size than the first, so being found again
// rests on the title.
FakeWindow paintWindow(const std::string& title, uint32_t colour) {
    return FakeWindow(title, {0, 0, 640, 480}, colour);
}

INSTANTIATE_TEST_SUITE_P(
    CaptureFlow, CaptureTicks,
    ::testing::Values(TickCase{"Repainted",
                               [](FakeDesktopWindows& d, WindowId w, CaptureFlow&) {
                                   d.window(w).fill(kRegion, kGreen);
                               },
                               kGreen, true, false},
                      TickCase{"ClosedAndReopenedWithTheSameTitle",
                               [](FakeDesktopWindows& d, WindowId w, CaptureFlow&) {
                                   // A new window with a new id but the old title is found again
                                   // and copied.
                                   d.remove(w);
                                   d.add(paintWindow(kTitle, kGreen));
                               },
                               kGreen, true, false},
                      TickCase{"RenamedThenClosedAndReopenedUnderTheNewName",
                               [](FakeDesktopWindows& d, WindowId w, CaptureFlow& flow) {
                                   // The in-between tick lets the flow learn the new title, so the
                                   // window reopened under it is then followed.
                                   d.window(w).title = kTitle + " *";
                                   flow.onCaptureTimer();
                                   d.remove(w);
                                   d.add(paintWindow(kTitle + " *", kGreen));
                               },
                               kGreen, true, false},
                      TickCase{"Minimised",
                               [](FakeDesktopWindows& d, WindowId w, CaptureFlow&) {
                                   // A minimised window is not copied, so the texture keeps red,
                                   // yet the flow keeps following it.
                                   d.window(w).minimised = true;
                                   d.window(w).fill(kRegion, kGreen);
                               },
                               kRed, true, false},
                      TickCase{"ClosedForGood",
                               [](FakeDesktopWindows& d, WindowId w, CaptureFlow&) {
                                   d.remove(w);
                                   // A title with " (2)" added is not taken for the same window,
                                   // so the window counts as lost.
                                   d.add(paintWindow(kTitle + " (2)", kGreen));
                               },
                               kRed, false, true},
                      TickCase{"VanishingDuringTheGrab",
                               [](FakeDesktopWindows& d, WindowId w, CaptureFlow&) {
                                   // The window disappears while the tick's copy is under way, and
                                   // the tick still ends as a lost window.
                                   d.after(3, [&d, w] { d.remove(w); });
                               },
                               kRed, false, true}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(CaptureFlowTest, EachTickCopiesOnlyTheRegionIntoTheSamePixels) {
    captureRunning();
    // Keeps the buffer address to show ticks write in place.
    const uint32_t* pixels = texture()->pixels.data();
    const int copiesBefore = desktop.copies(window);
    for (int tick = 1; tick <= 5; ++tick) {
        const CaptureOutcome outcome = flow.onCaptureTimer();
        EXPECT_TRUE(outcome.repaintView);
        EXPECT_TRUE(outcome.refreshPreview);
        // Ticks refresh locally but do not broadcast an update.
        EXPECT_FALSE(outcome.broadcastUpdate);
        // Each tick makes exactly one copy from the window.
        EXPECT_EQ(desktop.copies(window), copiesBefore + tick);
    }
    EXPECT_EQ(texture()->pixels.data(), pixels);
}

TEST_F(CaptureFlowTest, ALostWindowAnsweredYesOffersTheSave) {
    captureRunning();
    desktop.remove(window);
    // The first answer saves the lost texture, the second declines resizing.
    dialogs.answers = {true, false};  // save it; keep its size
    host.savePath = dir.file("lost.bmp");

    const CaptureOutcome outcome = flow.onCaptureTimer();

    ASSERT_EQ(dialogs.questions.size(), 2u);
    EXPECT_EQ(dialogs.questions[0], kLostWindowQuestion);
    // A 300 x 300 picture is offered resizing, which the save test below shows goes to 512.
    EXPECT_EQ(dialogs.questions[1], resizeQuestion(300, 300));
    ImageBuffer saved;
    ASSERT_TRUE(saved.loadImageFile(host.savePath));
    EXPECT_EQ(saved.width, 300);
    // kRed in the saved file shows the last captured picture was written.
    EXPECT_EQ(saved.pixels.front(), kRed);
    EXPECT_EQ(outcome.timer, Timer::Stop);
    EXPECT_EQ(outcome.saveEnabled, std::optional<bool>(false));
    EXPECT_TRUE(outcome.broadcastUpdate);
}

TEST_F(CaptureFlowTest, SaveOffersTheSizeAndWritesWhatTheUserChose) {
    const struct {
        const char* name;
        int32_t side;       // of the capture
        bool answerResize;  // when asked
        std::string file;   // chosen in the save dialog; empty = cancelled
        bool asked;         // the size question came
        int32_t savedSide;  // 0: nothing written
    } cases[] = {
        {"300 kept", 300, false, "kept.bmp", true, 300},
        {"300 resized", 300, true, "resized.png", true, 512},
        {"512 as it is", 512, true, "square.tga", false, 512},
        {"unknown extension", 300, false, "picture.gif", true, 0},
        {"cancelled", 300, false, "", true, 0},
    };
    // One texture is reused, reallocated to each case's side.
    giveTexture();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ImageBuffer& image = *texture();
        image.allocatePixels(c.side, c.side);
        std::fill(image.pixels.begin(), image.pixels.end(), kRed);
        image.width = image.height = c.side;
        dialogs.questions.clear();
        // The single answer is used only when the size question comes; a 512 side is not asked.
        dialogs.answers = {c.answerResize};
        host.events.clear();
        // Empty makes askSavePath report a cancelled dialog.
        host.savePath = c.file.empty() ? "" : dir.file(c.file);

        const CaptureOutcome outcome = flow.onSaveButton();

        EXPECT_EQ(dialogs.questions.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(dialogs.questions[0], resizeQuestion(c.side, c.side));
        }
        EXPECT_EQ(host.events,
                  std::vector<std::string>{"save dialog " + proposedTextureFileName(image.id) +
                                           " " + kSaveTextureFilter});
        // For image id 3 the proposed name is texture3.bmp.
        EXPECT_EQ(proposedTextureFileName(image.id), "texture" + std::to_string(image.id) + ".bmp");
        if (c.savedSide == 0) {
            // A cancelled dialog names no file; a .gif path is refused without writing and, per
            // the check below, without a message.
            EXPECT_TRUE(c.file.empty() || !fs::exists(dir.file(c.file)));
        } else {
            ImageBuffer saved;
            ASSERT_TRUE(saved.loadImageFile(host.savePath));
            EXPECT_EQ(saved.width, c.savedSide);
            EXPECT_EQ(saved.height, c.savedSide);
        }
        EXPECT_TRUE(outcome.refreshPreview);
        EXPECT_TRUE(outcome.broadcastUpdate);
        EXPECT_TRUE(dialogs.messages.empty());
    }
}

TEST_F(CaptureFlowTest, TicksHoldStillWhileSaveRuns) {
    captureRunning();
    const int copiesBefore = desktop.copies(window);
    bool refreshDuringDialog = true;
    // Runs from inside askSavePath, so these checks happen while the dialog is open.
    host.whileSaveDialogOpen = [&] {
        refreshDuringDialog = flow.captureRefreshEnabled();
        EXPECT_FALSE(flow.onCaptureTimer().repaintView);
    };
    // Declines resizing the 300 x 300 texture; savePath stays empty, so the dialog is cancelled.
    dialogs.answers = {false};
    flow.onSaveButton();
    // Refresh is off while the dialog is open and back on after, and no copies were made in
    // between.
    EXPECT_FALSE(refreshDuringDialog);
    EXPECT_TRUE(flow.captureRefreshEnabled());
    EXPECT_EQ(desktop.copies(window), copiesBefore);
    EXPECT_TRUE(flow.onCaptureTimer().repaintView);

    // Without a selected mesh "-> Save" offers nothing.
    mesh().selectFlags = 0;
    panel.imageList().selectedMesh();
    host.events.clear();
    flow.onSaveButton();
    EXPECT_TRUE(host.events.empty());
    // With no selected mesh, saveTexture returns Keep and opens no dialog either.
    EXPECT_TRUE(flow.saveTexture(-1).timer == Timer::Keep);
    EXPECT_TRUE(host.events.empty());
}

TEST_F(CaptureFlowTest, SelectingARowRunsTheTimerOnlyForACaptureTexture) {
    captureRunning();
    const int32_t other = scene.createMesh();

    // A mesh with no capture texture stops the timer and disables "-> Save".
    CaptureOutcome outcome = flow.afterRowSelected(other);
    EXPECT_EQ(outcome.timer, Timer::Stop);
    EXPECT_EQ(outcome.saveEnabled, std::optional<bool>(false));
    EXPECT_FALSE(flow.timerRunning());

    // Reselecting the capture mesh restarts the timer and enables "-> Save" again.
    outcome = flow.afterRowSelected(meshId);
    EXPECT_EQ(outcome.timer, Timer::Restart);
    EXPECT_EQ(outcome.saveEnabled, std::optional<bool>(true));
    EXPECT_TRUE(flow.timerRunning());

    // Stopping directly also disables "-> Save", after which ticks do nothing.
    outcome = flow.stopCaptureTimer();
    EXPECT_EQ(outcome.timer, Timer::Stop);
    EXPECT_EQ(outcome.saveEnabled, std::optional<bool>(false));
    EXPECT_FALSE(flow.onCaptureTimer().repaintView);
}

}  // namespace
}  // namespace kestrel
