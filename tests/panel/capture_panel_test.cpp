// The panel's live capture end to end on the program's own X server: a
// foreign test window, the real grab, the panel's timer and buttons, and a
// 3D view showing the scene. The capture tool is mostly replaced by a runner
// that writes its "texture.ini"; once the real one runs, driven by
// synthetic pointer events from a thread of the test while the panel waits.

#include <gtest/gtest.h>
#include <signal.h>

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <QScreen>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "capture/capture_layout.h"
#include "platform/process/spawn_process_runner.h"
#include "platform/x11/x11_desktop_windows.h"
#include "platform/x11/x11_display.h"
#include "shared/texture_ini.h"
#include "tests/capture/x_session.h"
#include "tests/support/child_process.h"
#include "tests/support/fake_process_runner.h"
#include "tests/support/recording_dialogs.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"
#include "viewer/imaging/desktop_capture_source.h"
#include "viewer/panel/capture_flow.h"
#include "viewer/panel/panel_layout.h"
#include "viewer/panel/widgets/ctmc012_view.h"
#include "viewer/panel/widgets/window_capture_host.h"
#include "viewer/view/camera.h"
#include "viewer/view/gl_view.h"

// Last: its macros (None, Status) clash with the test framework's names.
#include <X11/Xlib.h>

namespace kestrel {
namespace {

namespace fs = std::filesystem;
using test::waitUntil;

// Pixel words (red in bits 0-7) of what the test window shows.
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kRed = 0x0000FF;
constexpr uint32_t kGreen = 0x00FF00;

const std::string kTitle = "Paint - canvas";
// The white square of the test window, in its client coordinates.
const Rect kRegion{100, 80, 300, 300};

// Ends every process running the program at `path` (a capture tool the
// driver could not finish), so that the panel's wait ends.
void killProgram(const fs::path& path) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        std::error_code linkError;
        if (fs::read_symlink(entry.path() / "exe", linkError) == path) {
            kill(static_cast<pid_t>(std::stol(entry.path().filename().string())), SIGKILL);
        }
    }
}

// Does what a user does in the capture tool: "Capture", the pointer over
// the paint window until the tool's frame shows it, a click inside the white
// square (the region around the click is found), then "OK" once it is. Returns what went wrong, or
// "".
std::string driveCaptureTool(WindowId paintWindow, Point overPaintWindow, Point squareTopLeft) {
    std::unique_ptr<X11Display> display = X11Display::open();
    if (!display) {
        return "the driver has no X connection";
    }
    const Size screen = display->screenSize();
    const Rect compact = dialogRect(LayoutMode::Compact, screen.width, screen.height);
    std::optional<test::ShownWindow> dialog;
    if (!waitUntil([&] {
            dialog = test::findShownWindow(*display, "snapmate");
            return dialog && dialog->rect.width == compact.width &&
                   dialog->rect.height == compact.height;
        })) {
        return "no compact capture dialog";
    }
    const DialogLayout small = layoutDialog(LayoutMode::Compact, compact.width, compact.height);
    const Rect button = small.captureButton.rect;
    test::clickAt(*display, dialog->rect.x + button.x + button.width / 2,
                  dialog->rect.y + button.y + button.height / 2);
    const std::optional<uint32_t> paintCorner = test::pixelAt(*display, paintWindow, 0, 0);
    test::movePointer(*display, overPaintWindow.x, overPaintWindow.y);
    if (!paintCorner || !waitUntil([&] {
            return test::pixelAt(*display, dialog->window, small.frame.rect.x,
                                 small.frame.rect.y) == paintCorner;
        })) {
        return "the tool's frame never showed the paint window";
    }
    test::pressButton(*display);
    test::releaseButton(*display);
    // The found region is outlined just outside its top-left corner.
    constexpr uint32_t kOutline = 0xFF6400;
    if (!waitUntil([&] {
            std::optional<Rect> r = clientRect(*display, dialog->window);
            return r && r->width == screen.width && r->height == screen.height &&
                   test::pixelAt(*display, dialog->window, squareTopLeft.x - 1,
                                 squareTopLeft.y - 1) == kOutline;
        })) {
        return "no region found in the full-desktop view";
    }
    const Rect ok =
        layoutDialog(LayoutMode::FullDesktop, screen.width, screen.height).okButton.rect;
    test::clickAt(*display, ok.x + ok.width / 2, ok.y + ok.height / 2);
    return "";
}

class CapturePanelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "panel_capture_tests";
        static char* argv[] = {name, nullptr};
        // One test drives the real capture tool from a second thread with
        // a connection of its own.
        XInitThreads();
        static QApplication app(argc, argv);
    }

    void SetUp() override {
        display = X11Display::open();
        ASSERT_NE(display, nullptr);
        desktop = std::make_unique<X11DesktopWindows>(*display);
        source = std::make_unique<DesktopCaptureSource>(*desktop);
        startPaintWindow();
        runner.action = [this](const test::FakeProcessRunner::Call&) { writeTextureIni(); };

        panel = std::make_unique<Ctmc012View>(model, views);
        panel->initialUpdate();
        panel->move(0, 0);
        panel->show();
        host = std::make_unique<WindowCaptureHost>(*panel);
        panel->setCapture(*source, runner, *host, dir.path().string());
        panel->loadSculptFiles({QString::fromStdString(kExamples + "/torus.tga")});
        timer = panel->findChild<QTimer*>(QStringLiteral("Capture timer"));
        ASSERT_NE(timer, nullptr);
        QObject::connect(timer, &QTimer::timeout, [this] { ++ticks; });

        // Clear of the panel, the test window and the tool's compact dialog.
        view = std::make_unique<GLView>(scene, camera, &views);
        views.addView(*view);
        view->setGeometry(1000, 620, 260, 260);
        view->show();
        QObject::connect(panel.get(), &Ctmc012View::viewRepaintRequested, view.get(),
                         [this] { view->startRepaintTimer(0); });
    }

    void TearDown() override {
        views.removeView(*view);
        view.reset();
        panel.reset();
    }

    // tools/testwindow beside the panel, with the white square at kRegion.
    void startPaintWindow() {
        paintProcess = test::ChildProcess::start(
            {std::string(KESTREL_BIN_DIR) + "/testwindow", "--title", kTitle, "--pos", "400,100",
             "--size", "640x480", "--white", "100,80,300x300"},
            {.readStdout = true});
        ASSERT_NE(paintProcess, nullptr);
        const std::optional<std::string> id = paintProcess->readLine();
        ASSERT_TRUE(id.has_value()) << "testwindow printed no window id";
        paintWindow = static_cast<WindowId>(std::stoul(*id));
    }

    // What the capture tool writes when the user confirms the region: a
    // record written `ageSeconds` from now (negative: before the start).
    void writeTextureIni() {
        minimisedWhileToolRan = panel->isMinimized();
        TextureIniRecord record;
        record.setTitle(kTitle);
        record.window = static_cast<uint32_t>(paintWindow);
        record.x = kRegion.x;
        record.y = kRegion.y;
        record.width = kRegion.width;
        record.height = kRegion.height;
        const std::string path = textureIniPath(dir.path().string());
        ASSERT_TRUE(kestrel::writeTextureIni(path, record, nullptr));
        fs::last_write_time(path,
                            fs::file_time_type::clock::now() + std::chrono::seconds(iniAgeSeconds));
    }

    // Paints the whole region of the test window, as its program would.
    void paint(unsigned long rgb) {
        Display* d = display->get();
        GC gc = XCreateGC(d, paintWindow, 0, nullptr);
        XSetForeground(d, gc, rgb);
        XFillRectangle(d, paintWindow, gc, kRegion.x, kRegion.y,
                       static_cast<unsigned>(kRegion.width), static_cast<unsigned>(kRegion.height));
        XFreeGC(d, gc);
        XSync(d, False);
    }

    void click(int id) { qobject_cast<QAbstractButton*>(panel->control(id))->click(); }
    bool enabled(int id) const { return panel->control(id)->isEnabled(); }

    Mesh& selected() { return *model.imageList().selectedMesh(); }
    ImageBuffer* texture() { return scene.findImage(selected().textureId); }
    bool textureIs(uint32_t word) {
        const ImageBuffer* image = texture();
        return image && image->hasPixels() &&
               std::all_of(image->pixels.begin(), image->pixels.end(),
                           [word](uint32_t p) { return p == word; });
    }
    // Serves the panel's events until `condition` holds (or the deadline).
    template <typename Condition>
    bool serveUntil(Condition condition) {
        return waitUntil([&] {
            QCoreApplication::processEvents();
            return condition();
        });
    }
    QColor previewCentre() const {
        const QRect preview = panel->control(panel_id::kTexturePreview)->geometry();
        return panel->grab().toImage().pixelColor(preview.center());
    }
    // Whether the 3D view, as the X server shows it, has a good number of
    // pixels in lit shades of `word` (channels that are on clearly above
    // those that are off); the torus seen edge-on covers a few hundred of
    // the samples.
    bool viewShows(uint32_t word) const {
        const QImage shown = view->screen()->grabWindow(view->winId()).toImage();
        int shaded = 0;
        for (int y = 0; y < shown.height(); y += 2) {
            for (int x = 0; x < shown.width(); x += 2) {
                const QColor c = shown.pixelColor(x, y);
                const int channels[3] = {c.red(), c.green(), c.blue()};
                int lowestOn = 255;
                int highestOff = 0;
                for (int k = 0; k < 3; ++k) {
                    if ((word >> (8 * k) & 0xFF) != 0) {
                        lowestOn = std::min(lowestOn, channels[k]);
                    } else {
                        highestOff = std::max(highestOff, channels[k]);
                    }
                }
                shaded += lowestOn > 40 && highestOff * 2 < lowestOn ? 1 : 0;
            }
        }
        return shaded > 100;
    }
    static QColor colourOf(uint32_t word) {
        return {int(word & 0xFF), int(word >> 8 & 0xFF), int(word >> 16 & 0xFF)};
    }

    // A running capture of the square, painted red and seen by the texture.
    void captureRed() {
        click(panel_id::kCapture);
        ASSERT_TRUE(timer->isActive());
        paint(0xFF0000);
        ASSERT_TRUE(serveUntil([&] { return textureIs(kRed); }));
    }

    const std::string kExamples = KESTREL_EXAMPLES_DIR;
    test::TempDir dir;
    test::RecordingDialogs recorded;
    ScopedDialogs scoped{recorded};
    std::unique_ptr<X11Display> display;
    std::unique_ptr<X11DesktopWindows> desktop;
    std::unique_ptr<DesktopCaptureSource> source;
    std::unique_ptr<test::ChildProcess> paintProcess;
    WindowId paintWindow = kNoWindow;
    test::FakeProcessRunner runner;
    int iniAgeSeconds = 2;
    bool minimisedWhileToolRan = false;
    Scene scene;
    PanelModel model{scene};
    UpdateBroadcast views;
    std::unique_ptr<Ctmc012View> panel;
    Camera camera;
    std::unique_ptr<GLView> view;
    // Minimises and restores the panel, the test's top-level window.
    std::unique_ptr<WindowCaptureHost> host;
    QTimer* timer = nullptr;
    int ticks = 0;
};

TEST_F(CapturePanelTest, TheSelectedTextureFollowsTheWindowWithinTwoTicks) {
    ASSERT_TRUE(enabled(panel_id::kCapture));
    EXPECT_FALSE(enabled(panel_id::kCaptureSave));
    click(panel_id::kCapture);

    ASSERT_EQ(runner.calls.size(), 1u);
    EXPECT_EQ(runner.calls[0].program, dir.path().string() + "/" + kCaptureToolName);
    EXPECT_TRUE(runner.calls[0].args.empty());
    EXPECT_TRUE(minimisedWhileToolRan);
    EXPECT_FALSE(panel->isMinimized());
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), kCaptureTimerPeriodMs);
    EXPECT_TRUE(enabled(panel_id::kCaptureSave));
    ASSERT_NE(texture(), nullptr);
    EXPECT_EQ(texture()->source, ImageSource::WindowCapture);
    EXPECT_EQ(texture()->width, kRegion.width);
    EXPECT_EQ(texture()->height, kRegion.height);
    ASSERT_TRUE(serveUntil([&] { return textureIs(kWhite); }));
    EXPECT_EQ(previewCentre(), colourOf(kWhite));

    for (const auto& [rgb, word] : {std::pair{0xFF0000ul, kRed}, {0x00FF00ul, kGreen}}) {
        paint(rgb);
        const int before = ticks;
        ASSERT_TRUE(serveUntil([&] { return textureIs(word); })) << std::hex << word;
        EXPECT_LE(ticks - before, 2);
        EXPECT_TRUE(serveUntil([&] { return previewCentre() == colourOf(word); }));
        EXPECT_TRUE(serveUntil([&] { return viewShows(word); })) << std::hex << word;
    }
    EXPECT_TRUE(recorded.messages.empty());
}

// The real capture tool from the panel's folder: the region the user picks
// in it becomes the live texture, seen in the 3D view.
TEST_F(CapturePanelTest, TheRealCaptureToolSetsUpTheRegionItFinds) {
    const fs::path tool = dir.path() / kCaptureToolName;
    fs::copy_file(fs::path(KESTREL_BIN_DIR) / kCaptureToolName, tool);
    SpawnProcessRunner realRunner;
    panel->setCapture(*source, realRunner, *host, dir.path().string());

    std::string driverError;
    std::atomic<bool> driven = false;
    std::thread driver([&] {
        driverError = driveCaptureTool(paintWindow, {400 + 250, 100 + 230}, {kRegion.x, kRegion.y});
        if (!driverError.empty()) {
            killProgram(tool);
        }
        driven = true;
    });
    click(panel_id::kCapture);  // returns when the tool has ended
    driver.join();
    ASSERT_TRUE(driven);
    ASSERT_EQ(driverError, "");

    ASSERT_TRUE(timer->isActive());
    ASSERT_NE(texture(), nullptr);
    EXPECT_EQ(texture()->source, ImageSource::WindowCapture);
    EXPECT_EQ(texture()->width, kRegion.width);
    EXPECT_EQ(texture()->height, kRegion.height);
    ASSERT_TRUE(serveUntil([&] { return textureIs(kWhite); }));
    paint(0xFF0000);
    const int before = ticks;
    ASSERT_TRUE(serveUntil([&] { return textureIs(kRed); }));
    EXPECT_LE(ticks - before, 2);
    EXPECT_TRUE(serveUntil([&] { return viewShows(kRed); }));
    EXPECT_TRUE(recorded.messages.empty());
}

TEST_F(CapturePanelTest, AWindowClosedForGoodLeavesTheLastPictureAndAsks) {
    captureRed();
    const int32_t textureId = selected().textureId;

    paintProcess->signal(SIGTERM);
    ASSERT_TRUE(paintProcess->waitExit().has_value());
    ASSERT_TRUE(serveUntil([&] { return !recorded.questions.empty(); }));

    EXPECT_EQ(recorded.questions, std::vector<std::string>{kLostWindowQuestion});
    EXPECT_FALSE(timer->isActive());
    EXPECT_FALSE(enabled(panel_id::kCaptureSave));
    EXPECT_TRUE(enabled(panel_id::kCapture));
    EXPECT_EQ(selected().textureId, textureId);
    EXPECT_EQ(texture()->source, ImageSource::File);
    EXPECT_TRUE(textureIs(kRed));
    EXPECT_EQ(previewCentre(), colourOf(kRed));
    EXPECT_TRUE(recorded.fileRequests.empty());  // answered No: nothing saved
}

TEST_F(CapturePanelTest, AStaleRecordEndsTheCaptureAndKeepsThePixels) {
    captureRed();

    iniAgeSeconds = -5;  // the user cancelled: the record is the old one
    click(panel_id::kCapture);
    EXPECT_EQ(runner.calls.size(), 2u);
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(texture()->source, ImageSource::File);
    EXPECT_FALSE(panel->isMinimized());

    // The window changes on; the texture does not follow any more.
    paint(0x00FF00);
    const int before = ticks;
    QTimer probe;
    probe.start(kCaptureTimerPeriodMs);
    int probes = 0;
    QObject::connect(&probe, &QTimer::timeout, [&] { ++probes; });
    ASSERT_TRUE(serveUntil([&] { return probes >= 3; }));
    EXPECT_EQ(ticks, before);
    EXPECT_TRUE(textureIs(kRed));
    EXPECT_EQ(previewCentre(), colourOf(kRed));
}

TEST_F(CapturePanelTest, SaveWritesTheCaptureAtTheChosenSize) {
    struct Case {
        const char* name;
        bool resize;
        std::optional<int32_t> writtenSide;  // nothing written without
    };
    const Case cases[] = {
        {"kept.bmp", false, 300},
        {"resized.png", true, 512},
        {"unknown.xyz", false, std::nullopt},
    };
    captureRed();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every save starts from a fresh 300 x 300 grab.
        ASSERT_TRUE(serveUntil([&] { return texture()->width == 300 && textureIs(kRed); }));
        recorded.questions.clear();
        recorded.fileRequests.clear();
        recorded.answers.push_back(c.resize);
        const std::string path = dir.file(c.name);
        recorded.fileAnswers.push_back(path);

        click(panel_id::kCaptureSave);

        EXPECT_EQ(recorded.questions,
                  std::vector<std::string>{resizeQuestion(kRegion.width, kRegion.height)});
        ASSERT_EQ(recorded.fileRequests.size(), 1u);
        EXPECT_EQ(recorded.fileRequests[0].mode, FileDialogRequest::Mode::Save);
        EXPECT_EQ(recorded.fileRequests[0].filter, "BITMAP File(*.bmp);;All(*)");
        EXPECT_EQ(fs::exists(path), c.writtenSide.has_value());
        if (c.writtenSide) {
            ImageBuffer saved;
            ASSERT_TRUE(saved.loadImageFile(path));
            EXPECT_EQ(saved.width, *c.writtenSide);
            EXPECT_EQ(saved.height, *c.writtenSide);
            EXPECT_EQ(saved.pixels[0], kRed);
        }
        // Saving leaves the capture running.
        EXPECT_TRUE(timer->isActive());
        EXPECT_TRUE(enabled(panel_id::kCaptureSave));
    }
}

TEST_F(CapturePanelTest, SelectionAndTextureLoadStartAndStopTheTimer) {
    captureRed();
    const int32_t capturedMesh = selected().id;
    panel->loadSculptFiles({QString::fromStdString(kExamples + "/sphere.png")});
    auto& list = *qobject_cast<QTreeWidget*>(panel->control(panel_id::kImageList));
    ASSERT_EQ(list.topLevelItemCount(), 2);
    EXPECT_NE(selected().id, capturedMesh);
    EXPECT_FALSE(timer->isActive());
    EXPECT_FALSE(enabled(panel_id::kCaptureSave));

    list.setCurrentItem(list.topLevelItem(0));
    ASSERT_EQ(selected().id, capturedMesh);
    EXPECT_TRUE(timer->isActive());
    EXPECT_TRUE(enabled(panel_id::kCaptureSave));
    paint(0x00FF00);
    EXPECT_TRUE(serveUntil([&] { return textureIs(kGreen); }));

    recorded.fileAnswers.push_back(kExamples + "/dot_1x1.png");
    click(panel_id::kTextureLoad);
    EXPECT_FALSE(timer->isActive());
    EXPECT_FALSE(enabled(panel_id::kCaptureSave));
    EXPECT_EQ(texture()->source, ImageSource::File);
    EXPECT_EQ(texture()->width, 1);
}

TEST_F(CapturePanelTest, WithoutACaptureSetUpCaptureIsDisabledAndSaysWhy) {
    Ctmc012View bare(model, views);
    bare.initialUpdate();
    const QWidget& button = *bare.control(panel_id::kCapture);
    EXPECT_FALSE(button.isEnabled());
    EXPECT_FALSE(button.toolTip().isEmpty());

    panel->disableCapture(QStringLiteral("No X display"));
    EXPECT_FALSE(enabled(panel_id::kCapture));
    EXPECT_EQ(panel->control(panel_id::kCapture)->toolTip(), "No X display");
    EXPECT_FALSE(timer->isActive());
}

TEST(QtFileFilter, TurnsBarSeparatedPairsIntoQtFilters) {
    const std::pair<const char*, const char*> cases[] = {
        {"BITMAP File(*.bmp)|*.bmp|All(*.*)|*.*||", "BITMAP File(*.bmp);;All(*)"},
        {"Image Files(*.tga;*.png)|*.tga;*.png||", "Image Files(*.tga *.png)"},
        {"Pictures|*.jpg|", "Pictures(*.jpg)"},
        {"", ""},
        {"|*.bmp||", ""},
    };
    for (const auto& [pairs, expected] : cases) {
        EXPECT_EQ(qtFileFilter(pairs), expected) << pairs;
    }
}

}  // namespace
}  // namespace kestrel
