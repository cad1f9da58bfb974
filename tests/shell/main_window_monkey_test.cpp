// The viewer's main window driven by seeded random input for a set time:
// clicks, drags, double clicks and the wheel in the 3D view; every panel
// button with its file dialogs answered from the examples, a temp folder and
// broken or missing files; the image list's rows and check boxes, the Level
// combo, the nine spins, Ctrl+N, F6, dropped files and every entry of the 3D
// view's context menu (the check dialog it opens is closed again), and
// "Capture" and "-> Save" with a stand-in for the capture tool (the live
// capture then follows the viewer's own window, a region partly outside it,
// a window that is gone, or nothing), and the two web-page pictures, whose
// pages the test takes in place of a browser. The window must keep
// painting, its list must match the scene, and the resident memory must stay
// flat. The seed is printed; KESTREL_MONKEY_SEED repeats a run and
// KESTREL_MONKEY_SECONDS sets its length (default 60). Under the address
// sanitizer this also finds use after free and leaks on those paths.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QEventLoop>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <QWheelEvent>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/x11/x11_desktop_windows.h"
#include "platform/x11/x11_display.h"
#include "shared/texture_ini.h"
#include "tests/support/fake_process_runner.h"
#include "tests/support/file_bytes.h"
#include "tests/support/monkey_settings.h"
#include "tests/support/process_until.h"
#include "tests/support/recording_dialogs.h"
#include "tests/support/resident_memory.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "tests/support/viewer_application.h"
#include "viewer/imaging/desktop_capture_source.h"
#include "viewer/panel/capture_flow.h"
#include "viewer/panel/panel_layout.h"
#include "viewer/panel/panel_operations.h"
#include "viewer/panel/widgets/ctmc012_view.h"
#include "viewer/shell/main_window.h"
#include "viewer/view/gl_view.h"

namespace kestrel {
namespace {

const std::string kExamples = KESTREL_EXAMPLES_DIR;

// Above this many meshes the monkey stops adding and erases instead, so a
// long run reaches a steady state whose memory can be compared.
constexpr int kMaxMeshes = 24;
// Resident memory after the whole run against after its first tenth: a run
// of at least kSteadyRunSeconds must stay within kSteadyGrowth. A shorter
// one only reports it: it is still warming up (caches, the allocator's pools,
// the sanitizer's quarantine), and on a loaded machine its growth swings
// from 20 to 60 % between runs of the same code. Under AddressSanitizer the
// limit applies to the heap the program holds instead, at its highest in the
// last tenth against the first: there the sanitizer's own bookkeeping (a
// stack trace of every new allocation site, the shadow of each address range
// its allocator has used) grows with the variety of a long run, not with
// the program's memory, and keeps the resident memory rising (about 19 %
// over 10 minutes where the same run without the sanitizer stays within
// 2 %).
constexpr int kSteadyRunSeconds = 300;
constexpr double kSteadyGrowth = 0.10;

// What the capture flow asks of the main window: the monkey keeps the window
// up (a minimised view would not paint) and answers the save dialog itself.
class MonkeyCaptureHost : public CaptureHost {
public:
    std::string savePath;
    void minimiseMainWindow() override {}
    void restoreMainWindow() override {}
    std::string askSavePath(const std::string&, const std::string&) override { return savePath; }
};

// Takes the pages the panel's web-page pictures open, so that no browser
// starts.
class WebPageCatcher : public QObject {
    Q_OBJECT
public:
    int opened = 0;
public slots:
    void open(const QUrl&) { ++opened; }
};

class Monkey {
public:
    Monkey(MainWindow& window, Document& document, test::RecordingDialogs& dialogs,
           const test::TempDir& dir, uint64_t seed)
        : window_(window), document_(document), dialogs_(dialogs), dir_(dir), random_(seed) {
        test::writeBytes(dir_.file("broken.png"), {0x89, 'P', 'N', 'G', 1, 2, 3});
        test::writeBytes(dir_.file("broken.krv"), {'K', 'R', 'V', 0, 9, 9, 9});
        QObject::connect(&window_.view(), &GLView::painted, [this] { ++paints_; });
        setUpCapture();
        for (const char* scheme : {"http", "https"}) {
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &webPages_, "open");
        }
    }
    ~Monkey() {
        window_.panel().disableCapture(QStringLiteral("the monkey has gone"));
        for (const char* scheme : {"http", "https"}) {
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        }
    }
    Monkey(const Monkey&) = delete;
    Monkey& operator=(const Monkey&) = delete;

    // One random action, with the dialogs it may open answered beforehand.
    void step() {
        lostWindows_ += static_cast<int>(
            std::count(dialogs_.questions.begin(), dialogs_.questions.end(), kLostWindowQuestion));
        dialogs_.messages.clear();
        dialogs_.questions.clear();
        dialogs_.fileRequests.clear();
        dialogs_.answers.clear();
        for (int i = 0; i < 4; ++i) {
            dialogs_.answers.push_back(chance(2));
        }
        dialogs_.fileAnswers.clear();
        struct Action {
            int weight;
            std::function<void()> run;
        };
        const std::vector<Action> actions = {
            {8, [this] { clickInView(); }},
            {8, [this] { dragInView(); }},
            {2, [this] { doubleClickInView(); }},
            {6, [this] { wheelInView(); }},
            {5, [this] { loadSculpt(); }},
            {3, [this] { clickButton(panel_id::kSculptErase); }},
            {2, [this] { clickButton(panel_id::kSculptUpdate); }},
            {3, [this] { loadTexture(); }},
            {2, [this] { saveProject(); }},
            {2, [this] { loadProject(); }},
            {6, [this] { clickButton(kDisplayButtonIds[pick(8)]); }},
            {1, [this] { clickButton(panel_id::kTopWindow); }},
            {5, [this] { selectRow(); }},
            {4, [this] { toggleRowCheck(); }},
            {3, [this] { chooseLevel(); }},
            {6, [this] { changeSpin(); }},
            {1, [this] { addAxisMarker(); }},
            {1, [this] { QTest::keyClick(&window_, Qt::Key_F6); }},
            {1, [this] { dropFiles(); }},
            {4, [this] { chooseViewMenuEntry(); }},
            {2, [this] { capture(); }},
            {1, [this] { saveCapture(); }},
            {1, [this] { clickButton(chance(2) ? panel_id::kUrl1 : panel_id::kUrl2); }},
        };
        int total = 0;
        for (const Action& action : actions) {
            total += action.weight;
        }
        int roll = pick(total);
        for (const Action& action : actions) {
            if (roll < action.weight) {
                action.run();
                break;
            }
            roll -= action.weight;
        }
        QCoreApplication::processEvents();
        ++steps_;
        mostRows_ = std::max(mostRows_, list().topLevelItemCount());
    }

    // Asks for a repaint and waits until the view has painted again.
    bool repaints() {
        const int before = paints_;
        window_.view().startRepaintTimer(0);
        return test::processUntil([&] { return paints_ > before; });
    }

    int steps() const { return steps_; }
    // How often "Capture" made a texture follow the viewer's window, and how
    // often a capture tick found its window gone.
    int captures() const { return captures_; }
    int lostWindows() const { return lostWindows_; }
    int webPages() const { return webPages_.opened; }
    // How often the view menu's check dialog came up and was closed.
    int checkDialogs() const { return checkDialogs_; }
    // The most rows the image list had after a step: a run whose loads all
    // failed would test little.
    int mostRows() const { return mostRows_; }

private:
    int pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random_); }
    bool chance(int oneIn) { return pick(oneIn) == 0; }

    QPoint viewPoint() {
        const QSize size = window_.view().size();
        return {pick(std::max(1, size.width())), pick(std::max(1, size.height()))};
    }
    Qt::MouseButton anyButton() {
        const Qt::MouseButton buttons[3] = {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton};
        return chance(2) ? Qt::LeftButton : buttons[pick(3)];
    }
    Qt::KeyboardModifiers anyModifiers() {
        const Qt::KeyboardModifiers choices[4] = {Qt::NoModifier, Qt::ShiftModifier,
                                                  Qt::ControlModifier, Qt::AltModifier};
        return chance(2) ? Qt::NoModifier : choices[pick(4)];
    }

    void clickInView() {
        const QPoint at = viewPoint();
        QTest::mouseMove(&window_.view(), at);
        QTest::mouseClick(&window_.view(), anyButton(), anyModifiers(), at);
    }
    void dragInView() {
        const Qt::MouseButton button = anyButton();
        const Qt::KeyboardModifiers modifiers = anyModifiers();
        QPoint at = viewPoint();
        QTest::mouseMove(&window_.view(), at);
        QTest::mousePress(&window_.view(), button, modifiers, at);
        for (int moves = 1 + pick(8); moves > 0; --moves) {
            // Qt's test events must land inside the window.
            const QSize size = window_.view().size();
            at = QPoint(std::clamp(at.x() + pick(81) - 40, 0, size.width() - 1),
                        std::clamp(at.y() + pick(81) - 40, 0, size.height() - 1));
            QTest::mouseMove(&window_.view(), at);
            QCoreApplication::processEvents();
        }
        QTest::mouseRelease(&window_.view(), button, modifiers, at);
    }
    void doubleClickInView() {
        QTest::mouseDClick(&window_.view(), Qt::LeftButton, Qt::NoModifier, viewPoint());
    }
    void wheelInView() {
        const QPoint at = viewPoint();
        const int notches = pick(7) - 3;
        QWheelEvent wheel(at, window_.view().mapToGlobal(at), QPoint(),
                          QPoint(0, notches * QWheelEvent::DefaultDeltasPerStep), Qt::NoButton,
                          anyModifiers(), Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&window_.view(), &wheel);
    }

    void clickButton(int id) {
        auto* button = qobject_cast<QAbstractButton*>(window_.panel().control(id));
        ASSERT_NE(button, nullptr) << id;
        if (button->isVisible() && button->isEnabled()) {
            QTest::mouseClick(button, Qt::LeftButton);
        }
    }

    bool full() const { return document_.scene().meshCount() >= kMaxMeshes; }

    // An example image, sometimes a broken or missing file, or a cancel.
    std::optional<std::string> anyImage() {
        const char* names[] = {"sphere.png",    "cone.bmp",    "torus.tga",      "mushroom.jpg",
                               "egg_64x32.png", "dot_1x1.png", "checker_512.png"};
        switch (pick(10)) {
            case 0:
                return std::nullopt;
            case 1:
                return dir_.file("broken.png");
            case 2:
                return dir_.file("missing.tga");
            default:
                return kExamples + "/" + names[pick(7)];
        }
    }
    std::string projectSlot() { return dir_.file("slot" + std::to_string(pick(3)) + ".krv"); }

    void loadSculpt() {
        if (full()) {
            clickButton(panel_id::kSculptErase);
            return;
        }
        dialogs_.fileAnswers.push_back(anyImage());
        clickButton(panel_id::kSculptLoad);
    }
    void loadTexture() {
        dialogs_.fileAnswers.push_back(anyImage());
        clickButton(panel_id::kTextureLoad);
    }
    void saveProject() {
        if (chance(8)) {
            dialogs_.fileAnswers.push_back(dir_.file("no-such-folder/p.krv"));
        } else {
            dialogs_.fileAnswers.push_back(projectSlot());
        }
        clickButton(panel_id::kProjectSave);
    }
    void loadProject() {
        switch (pick(6)) {
            case 0:
                dialogs_.fileAnswers.push_back(dir_.file("broken.krv"));
                break;
            case 1:
                dialogs_.fileAnswers.push_back(std::nullopt);
                break;
            default:
                // A slot not saved yet is a missing file.
                dialogs_.fileAnswers.push_back(projectSlot());
        }
        clickButton(panel_id::kProjectLoad);
    }

    QTreeWidget& list() {
        return *qobject_cast<QTreeWidget*>(window_.panel().control(panel_id::kImageList));
    }
    void selectRow() {
        QTreeWidget& rows = list();
        if (rows.topLevelItemCount() == 0) {
            return;
        }
        QTreeWidgetItem* item = rows.topLevelItem(pick(rows.topLevelItemCount()));
        rows.scrollToItem(item);
        const QRect area = rows.visualItemRect(item);
        QTest::mouseClick(rows.viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(area.center().x(), area.center().y()));
    }
    void toggleRowCheck() {
        QTreeWidget& rows = list();
        if (rows.topLevelItemCount() == 0) {
            return;
        }
        QTreeWidgetItem* item = rows.topLevelItem(pick(rows.topLevelItemCount()));
        item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
    void chooseLevel() {
        auto* level = qobject_cast<QComboBox*>(window_.panel().control(panel_id::kLevel));
        ASSERT_NE(level, nullptr);
        level->setCurrentIndex(pick(level->count()));
    }
    void changeSpin() {
        auto* spin = qobject_cast<QSpinBox*>(window_.panel().control(kSpinFieldIds[pick(9)]));
        ASSERT_NE(spin, nullptr);
        if (chance(2)) {
            spin->stepBy(pick(21) - 10);
        } else {
            spin->setValue(spin->minimum() + pick(spin->maximum() - spin->minimum() + 1));
        }
    }
    void addAxisMarker() {
        if (!full()) {
            QTest::keyClick(&window_, Qt::Key_N, Qt::ControlModifier);
        }
    }
    void dropFiles() {
        QStringList paths;
        for (int files = 1 + pick(3); files > 0; --files) {
            if (chance(3)) {
                paths << QString::fromStdString(projectSlot());
            } else if (const auto image = anyImage(); image && !full()) {
                paths << QString::fromStdString(*image);
            }
        }
        window_.openFiles(paths);
    }

    // One enabled entry of the 3D view's context menu, its submenus' entries
    // included, as it is built at this moment.
    void chooseViewMenuEntry() {
        std::unique_ptr<QMenu> menu = window_.buildViewMenu();
        std::vector<QAction*> entries;
        std::function<void(QMenu&)> collect = [&](QMenu& from) {
            for (QAction* action : from.actions()) {
                if (action->menu() != nullptr) {
                    collect(*action->menu());
                } else if (!action->isSeparator() && action->isEnabled()) {
                    entries.push_back(action);
                }
            }
        };
        collect(*menu);
        if (entries.empty()) {
            return;
        }
        QAction* chosen = entries[static_cast<size_t>(pick(static_cast<int>(entries.size())))];
        // A dialog the entry opens runs its own loop until closed: it is
        // closed by its button, Escape or the window's close, at once or
        // after it has painted a few times.
        const int how = pick(3);
        const int waitTicks = pick(4);
        int ticks = 0;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr || !dialog->isVisible() || ticks++ < waitTicks) {
                return;
            }
            closer.stop();
            ++checkDialogs_;
            auto* close = dialog->findChild<QPushButton*>();
            if (how == 0 && close != nullptr) {
                QTest::mouseClick(close, Qt::LeftButton);
            } else if (how == 1) {
                QTest::keyClick(dialog, Qt::Key_Escape);
            } else {
                dialog->close();
            }
        });
        closer.start(10);
        // A dialog that does not close its way is closed after a long wait,
        // so that the run fails instead of hanging.
        bool stuck = false;
        QTimer giveUp;
        giveUp.setSingleShot(true);
        QObject::connect(&giveUp, &QTimer::timeout, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                stuck = true;
                modal->close();
            }
        });
        giveUp.start(20000);
        chosen->trigger();
        EXPECT_FALSE(stuck) << chosen->text().toStdString() << " left a dialog open";
        // Whatever happened, no dialog may stay: it would hold every later
        // step inside its loop.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << chosen->text().toStdString();
    }

    // The real X11 capture of the test's display, with the stand-in for
    // the capture tool; texture.ini goes to the monkey's folder.
    void setUpCapture() {
        captureDisplay_ = X11Display::open();
        ASSERT_NE(captureDisplay_, nullptr);
        captureDesktop_ = std::make_unique<X11DesktopWindows>(*captureDisplay_);
        captureSource_ = std::make_unique<DesktopCaptureSource>(*captureDesktop_);
        captureTool_.action = [this](const test::FakeProcessRunner::Call&) {
            writeCaptureRecord();
        };
        window_.panel().setCapture(*captureSource_, captureTool_, captureHost_,
                                   dir_.path().string() + "/");
    }

    // What the capture tool would leave: the viewer's own window or one that
    // is gone, a region that may reach outside it, a short file, or nothing
    // (cancelled). Dated a second ahead, as a tool that ran for a while.
    void writeCaptureRecord() {
        const std::string path = textureIniPath(dir_.path().string() + "/");
        const int kind = pick(10);
        if (kind < 2) {
            return;
        }
        if (kind == 2) {
            test::writeBytes(path, std::vector<uint8_t>(100, 'x'));
        } else {
            TextureIniRecord record;
            if (kind == 3) {
                record.window = 0x7FFFFFF0u;
                record.setTitle("monkey: a window that is gone");
            } else {
                record.window = static_cast<uint32_t>(window_.winId());
                record.setTitle(window_.windowTitle().toStdString());
                ++captures_;
            }
            record.x = pick(500) - 50;
            record.y = pick(500) - 50;
            record.width = 1 + pick(600);
            record.height = 1 + pick(600);
            std::string error;
            ASSERT_TRUE(writeTextureIni(path, record, &error)) << error;
        }
        timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) + 1, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }

    // "Capture", and now and then the user looks at the result for a
    // moment: the event loop runs, so the capture timer ticks meanwhile.
    void capture() {
        clickButton(panel_id::kCapture);
        if (chance(3)) {
            QEventLoop idle;
            QTimer::singleShot(50 + pick(450), &idle, &QEventLoop::quit);
            idle.exec();
        }
    }
    void saveCapture() {
        const char* names[] = {"", "capture.bmp", "capture.xyz"};
        const std::string name = names[pick(3)];
        captureHost_.savePath = name.empty() ? "" : dir_.file(name);
        clickButton(panel_id::kCaptureSave);
    }

    MainWindow& window_;
    Document& document_;
    test::RecordingDialogs& dialogs_;
    const test::TempDir& dir_;
    std::mt19937_64 random_;
    int paints_ = 0;
    int steps_ = 0;
    int mostRows_ = 0;
    int checkDialogs_ = 0;
    int captures_ = 0;
    int lostWindows_ = 0;
    std::unique_ptr<X11Display> captureDisplay_;
    std::unique_ptr<X11DesktopWindows> captureDesktop_;
    std::unique_ptr<DesktopCaptureSource> captureSource_;
    test::FakeProcessRunner captureTool_;
    MonkeyCaptureHost captureHost_;
    WebPageCatcher webPages_;
};

class MainWindowMonkeyTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureViewerApplication(); }

    // The menu's choices are saved: they go to a folder of the test's own,
    // never to the settings of whoever runs it.
    void SetUp() override { test::keepSettingsIn(dir.file("config")); }

    test::TempDir dir;
    test::ScopedEnv config{"XDG_CONFIG_HOME", dir.file("config")};
    test::RecordingDialogs recorded;
    ScopedDialogs scoped{recorded};
};

TEST_F(MainWindowMonkeyTest, RandomInputKeepsTheWindowWorkingAndItsMemoryFlat) {
    std::string error;
    const auto settings = test::monkeySettingsFromEnvironment(error);
    ASSERT_TRUE(settings) << error;
    std::printf("monkey: seed %llu for %d s (KESTREL_MONKEY_SEED=%llu repeats it)\n",
                static_cast<unsigned long long>(settings->seed), settings->seconds,
                static_cast<unsigned long long>(settings->seed));
    std::fflush(stdout);
    RecordProperty("seed", std::to_string(settings->seed));

    Document document;
    {
        MainWindow window(document);
        // Files are followed from the start, as in the viewer; the files the
        // monkey writes (project slots, broken files) are never ones a mesh
        // is built from, so no change of theirs comes at a random moment.
        window.applyViewOptions(CliOptions{});
        window.panel().initialUpdate();
        window.show();
        window.activateWindow();
        ASSERT_TRUE(test::processUntil([&] { return window.view().isExposed(); }));

        Monkey monkey(window, document, recorded, dir, settings->seed);
        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        const auto length = std::chrono::seconds(settings->seconds);
        const auto warmUpEnd = start + length / 10;
        const auto lastTenth = start + length - length / 10;
        int64_t warmUpMemory = 0;
        int64_t firstHeapPeak = 0;
        int64_t lastHeapPeak = 0;
        while (Clock::now() - start < length) {
            monkey.step();
            // Every so often the picture must still come: a stuck or dead
            // view fails here rather than at the end.
            if (monkey.steps() % 50 == 0) {
                ASSERT_TRUE(monkey.repaints()) << "after step " << monkey.steps();
            }
            const auto now = Clock::now();
            if (warmUpMemory == 0 && now >= warmUpEnd) {
                warmUpMemory = test::residentBytes();
            }
            if (const std::optional<int64_t> heap = test::heapBytesHeld()) {
                int64_t& peak = now < warmUpEnd ? firstHeapPeak : lastHeapPeak;
                if (now < warmUpEnd || now >= lastTenth) {
                    peak = std::max(peak, *heap);
                }
            }
        }
        ASSERT_TRUE(monkey.repaints());
        const int64_t endMemory = test::residentBytes();

        // The list shows the scene's sculpt meshes, however they came and went.
        const auto* rows = qobject_cast<QTreeWidget*>(window.panel().control(panel_id::kImageList));
        EXPECT_EQ(static_cast<size_t>(rows->topLevelItemCount()),
                  imageListRows(document.panel()).size());
        EXPECT_GT(monkey.mostRows(), 2);
        if (monkey.steps() > 1000) {
            EXPECT_GT(monkey.webPages(), 0);
        }

        const double growth =
            static_cast<double>(endMemory - warmUpMemory) / static_cast<double>(warmUpMemory);
        std::printf(
            "monkey: %d steps, at most %d rows, %d check dialogs, %d captures, %d lost "
            "windows, %d web pages; resident memory %.1f MB after the first tenth, %.1f MB at "
            "the end (%+.1f %%)\n",
            monkey.steps(), monkey.mostRows(), monkey.checkDialogs(), monkey.captures(),
            monkey.lostWindows(), monkey.webPages(), static_cast<double>(warmUpMemory) / 1e6,
            static_cast<double>(endMemory) / 1e6, growth * 100);
        RecordProperty("steps", monkey.steps());
        ASSERT_GT(warmUpMemory, 0);
        double limitedGrowth = growth;
        if (test::heapBytesHeld()) {
            ASSERT_GT(firstHeapPeak, 0);
            limitedGrowth = static_cast<double>(lastHeapPeak - firstHeapPeak) /
                            static_cast<double>(firstHeapPeak);
            std::printf(
                "monkey: heap held at its highest %.1f MB in the first tenth, %.1f MB in the "
                "last (%+.1f %%)\n",
                static_cast<double>(firstHeapPeak) / 1e6, static_cast<double>(lastHeapPeak) / 1e6,
                limitedGrowth * 100);
        }
        if (settings->seconds >= kSteadyRunSeconds) {
            EXPECT_LE(limitedGrowth, kSteadyGrowth);
        }
    }
}

}  // namespace
}  // namespace kestrel

#include "main_window_monkey_test.moc"
