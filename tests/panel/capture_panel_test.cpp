// The panel's live capture end to end on the program's own X server: a
// foreign test window, the real grab, the panel's timer and buttons; only
// the capture tool is replaced by a runner that writes its "texture.ini".

#include <gtest/gtest.h>
#include <signal.h>

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/x11/x11_desktop_windows.h"
#include "platform/x11/x11_display.h"
#include "shared/texture_ini.h"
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

class CapturePanelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "panel_capture_tests";
        static char* argv[] = {name, nullptr};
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
    }

    void TearDown() override { panel.reset(); }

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
    }
    EXPECT_TRUE(recorded.messages.empty());
}

}  // namespace
}  // namespace kestrel
