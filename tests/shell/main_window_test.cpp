// The viewer's main window on the test program's private X server: the two
// panes and their sizes, keep-on-top with the panel's box in step, Ctrl+N,
// F6, dropped files, and the title and recent files after a project save.

#include "viewer/shell/main_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QMenu>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <string>

#include "tests/support/file_bytes.h"
#include "tests/support/process_until.h"
#include "tests/support/recording_dialogs.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "tests/support/viewer_application.h"
#include "viewer/panel/panel_layout.h"
#include "viewer/panel/widgets/ctmc012_view.h"
#include "viewer/view/gl_view.h"

namespace kestrel {
namespace {

// Example files are read from the folder the build passes in as KESTREL_EXAMPLES_DIR; each test
// appends a name such as "/sphere.png".
const std::string kExamples = KESTREL_EXAMPLES_DIR;

using test::processUntil;

// Members are built in declaration order and destroyed in reverse. The temp folder comes before
// the settings variable that points into it. The recorded dialogs are in place before the document
// and window exist, so their messages land in `recorded`. The window is built on the document and
// is destroyed before it.
class MainWindowTest : public ::testing::Test {
protected:
    // Runs once before the suite's first test, so every test shares one application object.
    static void SetUpTestSuite() { test::ensureViewerApplication(); }

    // The panel is filled before the window is shown and activated. processUntil keeps handling
    // events until the window is active and the GL view is exposed; the test stops if that never
    // happens.
    void SetUp() override {
        window.panel().initialUpdate();
        window.show();
        window.activateWindow();
        // Shortcuts reach an active window only.
        ASSERT_TRUE(
            processUntil([this] { return window.isActiveWindow() && window.view().isExposed(); }));
    }

    // The image list, looked up by its panel id. The tests count its top-level items as the number
    // of loaded images.
    QTreeWidget& list() {
        return *qobject_cast<QTreeWidget*>(window.panel().control(panel_id::kImageList));
    }
    // The panel's keep-on-top box, which these tests expect to follow the window's top-most state
    // in both directions.
    QCheckBox& topWindowBox() {
        return *qobject_cast<QCheckBox*>(window.panel().control(panel_id::kTopWindow));
    }
    // Scans the scene from 0 to meshCount-1 and counts the meshes of kind AxisMarker. Ctrl+N
    // should raise this count by one.
    int axisMarkers() {
        int count = 0;
        for (int32_t i = 0; i < document.scene().meshCount(); ++i) {
            count += document.scene().meshAt(i)->kind == MeshKind::AxisMarker ? 1 : 0;
        }
        return count;
    }

    // Holds the config folder and the files the tests write. It is declared first so that it
    // exists before `config` points into it.
    test::TempDir dir;
    // Settings go to a folder of the test's own.
    test::ScopedEnv config{"XDG_CONFIG_HOME", dir.file("config")};
    test::RecordingDialogs recorded;
    ScopedDialogs scoped{recorded};
    Document document;
    MainWindow window{document};
};

// With a 1920-pixel-wide screen, the expected window width is kPanelStartWidth + 480. The x
// comparison puts the panel to the left of the view's far edge. The window has no menu bar.
TEST_F(MainWindowTest, PanelLeftAtItsWidthAndTheViewAQuarterOfTheDesktop) {
    const QSize desktop = QGuiApplication::primaryScreen()->size();
    EXPECT_EQ(window.panel().width(), kPanelStartWidth);
    EXPECT_LT(window.panel().x(), window.view().x() + window.panel().width());
    EXPECT_EQ(window.width(), kPanelStartWidth + desktop.width() / 4);
    EXPECT_EQ(window.windowTitle(), "krv - Untitled");
    EXPECT_FALSE(window.menuWidget());
}

TEST_F(MainWindowTest, KeepOnTopKeepsThePlaceAndTicksThePanelsBox) {
    const QRect placed = window.geometry();
    // Setting the state from the window must tick the box. Clearing it must untick the box, leave
    // the window visible and keep its size.
    window.setTopMost(true);
    EXPECT_TRUE(window.isTopMost());
    EXPECT_TRUE(topWindowBox().isChecked());
    window.setTopMost(false);
    EXPECT_FALSE(window.isTopMost());
    EXPECT_FALSE(topWindowBox().isChecked());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.geometry().size(), placed.size());

    // The box drives the window too.
    topWindowBox().click();
    EXPECT_TRUE(window.isTopMost());
}

TEST_F(MainWindowTest, DroppedFilesLoadImagesAndProjectsAndReportTheRest) {
    test::writeBytes(dir.file("notes.txt"), {'h', 'i'});
    window.openFiles({QString::fromStdString(kExamples + "/sphere.png"),
                      QString::fromStdString(kExamples + "/cone.bmp"),
                      QString::fromStdString(dir.file("notes.txt"))});
    // Each image adds one list entry and notes.txt adds none. The text file yields one message,
    // and that message names it.
    EXPECT_EQ(list().topLevelItemCount(), 2);
    ASSERT_EQ(recorded.messages.size(), 1u);
    EXPECT_NE(recorded.messages[0].detail.find("notes.txt"), std::string::npos);

    // A saved project changes the title and joins the recent files; dropped
    // back on the window it loads as a project.
    const std::string project = dir.file("shapes.krv");
    window.panel().saveProjectFile(QString::fromStdString(project));
    EXPECT_EQ(window.windowTitle(), "krv - shapes.krv");
    ASSERT_FALSE(window.recentFiles().paths().empty());
    EXPECT_EQ(window.recentFiles().paths().front(), project);
    // Loading a third image makes three entries, so the next drop can show that a project replaces
    // the list instead of adding to it.
    window.panel().loadSculptFiles({QString::fromStdString(kExamples + "/torus.tga")});
    ASSERT_EQ(list().topLevelItemCount(), 3);
    window.openFiles({QString::fromStdString(project)});
    // The project held the two images saved earlier, so three entries become two.
    EXPECT_EQ(list().topLevelItemCount(), 2);
}

TEST_F(MainWindowTest, CtrlNAddsAnotherAxisMarkerAndKeepsTheMeshes) {
    window.openFiles({QString::fromStdString(kExamples + "/sphere.png")});
    const int meshes = document.scene().meshCount();
    // One axis marker is already there before the key press, next to the loaded image's mesh.
    ASSERT_EQ(axisMarkers(), 1);
    QTest::keyClick(&window, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(document.scene().meshCount(), meshes + 1);
    EXPECT_EQ(axisMarkers(), 2);
    // The list still shows only the image, so the new marker is not listed as an image.
    EXPECT_EQ(list().topLevelItemCount(), 1);
}

TEST_F(MainWindowTest, F6MovesTheFocusBetweenThePanes) {
    window.panel().control(panel_id::kMoveX)->setFocus();
    // setFocus takes effect through events, so the test waits until the focus is really inside the
    // panel.
    ASSERT_TRUE(
        processUntil([this] { return window.panel().isAncestorOf(QApplication::focusWidget()); }));
    QTest::keyClick(&window, Qt::Key_F6);
    EXPECT_TRUE(
        processUntil([this] { return !window.panel().isAncestorOf(QApplication::focusWidget()); }));
    QTest::keyClick(&window, Qt::Key_F6, Qt::ShiftModifier);
    EXPECT_TRUE(
        processUntil([this] { return window.panel().isAncestorOf(QApplication::focusWidget()); }));
}

TEST_F(MainWindowTest, RightButtonInTheViewOpensTheStitchingMenu) {
    window.openFiles({QString::fromStdString(kExamples + "/torus.tga")});
    const Mesh* mesh = document.panel().imageList().selectedMesh();
    ASSERT_NE(mesh, nullptr);
    // The menu runs its own event loop: the check picks Torus from it.
    bool shown = false;
    // The click does not return until the menu closes. This timer fires every 20 ms inside the
    // menu's own loop and returns early until a popup is active.
    QTimer pick;
    QObject::connect(&pick, &QTimer::timeout, [&shown] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr) {
            return;
        }
        shown = true;
        for (QAction* item : menu->actions()) {
            if (item->menu() != nullptr && item->text() == "Stitching") {
                for (QAction* type : item->menu()->actions()) {
                    if (type->text() == "Torus") {
                        type->trigger();
                    }
                }
            }
        }
        menu->close();
    });
    pick.start(20);
    QTest::mouseClick(&window.view(), Qt::RightButton, {}, QPoint(40, 40));
    EXPECT_TRUE(processUntil([&shown] { return shown; }));
    pick.stop();
    // Choosing Torus sets the type and leaves Mirror and Invert off.
    EXPECT_EQ(mesh->stitch, (StitchOptions{StitchType::Torus, false, false}));
}

}  // namespace
}  // namespace kestrel
