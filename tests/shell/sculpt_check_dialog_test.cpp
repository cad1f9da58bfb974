// "Check sculpt map..." in the 3D view's context menu of the viewer's main
// window, on the test program's private X server: the dialog it opens shows
// the check's report and sample picture for the selected mesh's map and
// stitching, and the entry is disabled without a sculpt mesh selected.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <memory>
#include <string>

#include "tests/support/recording_dialogs.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "tests/support/viewer_application.h"
#include "viewer/panel/widgets/ctmc012_view.h"
#include "viewer/scene/sculpt_check.h"
#include "viewer/scene/sculpt_sample_picture.h"
#include "viewer/shell/check_report.h"
#include "viewer/shell/main_window.h"

namespace kestrel {
namespace {

const std::string kExamples = KESTREL_EXAMPLES_DIR;
const QString kCheckEntry = QStringLiteral("Check sculpt map...");

QAction* entry(QMenu& menu, const QString& text) {
    for (QAction* action : menu.actions()) {
        if (action->text() == text) {
            return action;
        }
    }
    return nullptr;
}

// Widgets under `root` (and itself) without an accessible name, by class.
// Qt's own scroll-area pieces (named "qt_...") and the scroll bars they hold
// are exempt, as the scroll area speaks for them; what they hold is not.
QStringList unnamedWidgets(QWidget& root) {
    QStringList unnamed;
    const bool qtPiece = root.objectName().startsWith(QStringLiteral("qt_")) ||
                         (qobject_cast<QScrollBar*>(&root) != nullptr && root.parentWidget() &&
                          root.parentWidget()->objectName().startsWith(QStringLiteral("qt_")));
    if (!qtPiece && root.accessibleName().isEmpty()) {
        unnamed << QString::fromLatin1(root.metaObject()->className());
    }
    for (QObject* child : root.children()) {
        if (auto* widget = qobject_cast<QWidget*>(child); widget && !widget->isWindow()) {
            unnamed << unnamedWidgets(*widget);
        }
    }
    return unnamed;
}

// Picture pixels that differ from the drawn sample picture (red in bits 0-7).
int differingPixels(const QImage& shown, const SamplePicture& expected) {
    const QImage rgb = shown.convertToFormat(QImage::Format_RGB32);
    int differing = 0;
    for (int y = 0; y < expected.height; ++y) {
        for (int x = 0; x < expected.width; ++x) {
            const uint32_t p = expected.pixels[static_cast<size_t>(y * expected.width + x)];
            differing += rgb.pixel(x, y) != qRgb(p & 0xFF, (p >> 8) & 0xFF, (p >> 16) & 0xFF);
        }
    }
    return differing;
}

class SculptCheckDialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureViewerApplication(); }

    void SetUp() override {
        test::keepSettingsIn(dir.file("config"));
        window.panel().initialUpdate();
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    int32_t loadSelected(const std::string& example) {
        const int32_t id = document.panel().addSculptFromFile(kExamples + "/" + example);
        EXPECT_GE(id, 0) << example;
        window.panel().rebuildImageList();
        return id;
    }

    // Chooses "Check sculpt map..." in a freshly built menu; `inspect` sees
    // the dialog once it is on screen, then its Close button is clicked.
    // Whether a dialog came up.
    bool openCheckDialog(const std::function<void(QDialog&)>& inspect) {
        std::unique_ptr<QMenu> menu = window.buildViewMenu();
        QAction* check = entry(*menu, kCheckEntry);
        if (check == nullptr) {
            ADD_FAILURE() << "no entry " << kCheckEntry.toStdString();
            return false;
        }
        bool opened = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr || !dialog->windowHandle() ||
                !dialog->windowHandle()->isExposed()) {
                return;
            }
            poll.stop();
            opened = true;
            inspect(*dialog);
            auto* close = dialog->findChild<QPushButton*>();
            ASSERT_NE(close, nullptr);
            // A dialog left open would hold the test: it goes in any case.
            QTest::mouseClick(close, Qt::LeftButton);
            dialog->reject();
        });
        poll.start(5);
        // A dialog that never comes leaves the trigger at once; one that
        // would not close is closed after a generous wait.
        QTimer giveUp;
        giveUp.setSingleShot(true);
        QObject::connect(&giveUp, &QTimer::timeout, [] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                modal->close();
            }
        });
        giveUp.start(20000);
        check->trigger();
        return opened;
    }

    test::TempDir dir;
    test::ScopedEnv config{"XDG_CONFIG_HOME", dir.file("config")};
    test::RecordingDialogs recorded;
    ScopedDialogs scoped{recorded};
    Document document;
    MainWindow window{document};
};

TEST_F(SculptCheckDialogTest, ShowsTheReportAndPictureOfTheSelectedMapForItsStitching) {
    const int32_t id = loadSelected("sphere.png");
    const ImageBuffer& image =
        *document.scene().findImage(document.scene().findMesh(id)->sculptImageId);
    QStringList reports;
    const std::pair<const char*, StitchType> types[] = {{"Sphere", StitchType::Sphere},
                                                        {"Torus", StitchType::Torus},
                                                        {"Cylinder", StitchType::Cylinder},
                                                        {"Plane", StitchType::Plane}};
    for (const auto& [entryText, chosen] : types) {
        SCOPED_TRACE(entryText);
        // The type is chosen as a person would, through the menu.
        std::unique_ptr<QMenu> menu = window.buildViewMenu();
        QMenu* stitching = entry(*menu, QStringLiteral("Stitching"))->menu();
        entry(*stitching, QString::fromLatin1(entryText))->trigger();
        ASSERT_EQ(document.scene().findMesh(id)->stitch.type, chosen);

        CheckedMap expected;
        expected.path = kExamples + "/sphere.png";
        expected.check = checkSculptMap(image, chosen);
        const SamplePicture picture = drawSamplePicture(image, expected.check);
        ASSERT_GT(picture.width, 0);

        const bool opened = openCheckDialog([&](QDialog& dialog) {
            EXPECT_TRUE(dialog.isModal());
            EXPECT_EQ(dialog.parentWidget(), &window);
            const auto* report = dialog.findChild<QPlainTextEdit*>();
            ASSERT_NE(report, nullptr);
            const QString text = report->toPlainText();
            EXPECT_EQ(text.toStdString(), checkReportText(expected));
            EXPECT_TRUE(text.contains(QString::fromStdString(expected.path)));
            EXPECT_TRUE(
                text.contains(QString::fromLatin1(verdictName(expected.check.verdict).data())));
            reports << text;

            const auto* shown = dialog.findChild<QLabel*>();
            ASSERT_NE(shown, nullptr);
            const QImage pixels = shown->pixmap().toImage();
            ASSERT_EQ(pixels.size(), QSize(picture.width, picture.height));
            EXPECT_EQ(differingPixels(pixels, picture), 0);

            EXPECT_EQ(unnamedWidgets(dialog), QStringList());
        });
        EXPECT_TRUE(opened);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    // The map reads differently as a sphere and as a plane: the dialog
    // followed the stitching rather than showing one report four times.
    ASSERT_EQ(reports.size(), 4);
    EXPECT_NE(reports.front(), reports.back());
    EXPECT_TRUE(recorded.messages.empty());
}

TEST_F(SculptCheckDialogTest, WithoutASelectedSculptMeshTheEntryIsDisabled) {
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"no map loaded", [] {}},
        {"the map's mesh deselected",
         [&] {
             loadSelected("egg_64x32.png");
             for (int32_t i = 0; i < document.scene().meshCount(); ++i) {
                 document.scene().meshAt(i)->selectFlags &= ~kSelectedBit;
             }
         }},
        {"an axis marker selected",
         [&] {
             for (int32_t i = 0; i < document.scene().meshCount(); ++i) {
                 Mesh& mesh = *document.scene().meshAt(i);
                 if (mesh.kind == MeshKind::AxisMarker) {
                     mesh.selectFlags |= kSelectedBit;
                 }
             }
         }},
    };
    for (const auto& [name, arrange] : cases) {
        SCOPED_TRACE(name);
        arrange();
        std::unique_ptr<QMenu> menu = window.buildViewMenu();
        QAction* check = entry(*menu, kCheckEntry);
        ASSERT_NE(check, nullptr);
        EXPECT_FALSE(check->isEnabled());
    }
    // With the map's mesh selected again (and the marker not) the entry is
    // there to choose.
    for (int32_t i = 0; i < document.scene().meshCount(); ++i) {
        document.scene().meshAt(i)->selectFlags &= ~kSelectedBit;
    }
    window.panel().rebuildImageList();
    std::unique_ptr<QMenu> menu = window.buildViewMenu();
    EXPECT_TRUE(entry(*menu, kCheckEntry)->isEnabled());
}

}  // namespace
}  // namespace kestrel
