// The control panel's real widgets on a private X server: the image list's
// rows, check boxes and selection, the spins writing back, Level, "Erase",
// project Save/Load with scripted file dialogs, hint 2 from the 3D view,
// accessible names, and the pixels of the preview frames.

#include "viewer/panel/widgets/ctmc012_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tests/support/recording_dialogs.h"
#include "tests/support/temp_dir.h"
#include "viewer/panel/panel_layout.h"
#include "viewer/panel/project_file.h"
#include "viewer/panel/widgets/web_button_pictures.h"

namespace kestrel {
namespace {

// Folder of the sample images the tests load; its value is fixed at build time.
const std::string kExamples = KESTREL_EXAMPLES_DIR;

// A view that records every hint the broadcast delivers to it, in order. SetUp registers it with
// `views`, so tests can check which hints the panel sends, such as kHintSceneChanged after a load.
class RecordingView : public DocumentView {
public:
    std::vector<int> hints;
    void documentUpdated(int hint) override { hints.push_back(hint); }
};

// The values a signal of the panel carried, in order.
template <typename Value, typename Signal>
std::shared_ptr<std::vector<Value>> record(Ctmc012View& panel, Signal signal) {
    // The vector is held by a shared pointer because the lambda keeps its own copy after this
    // function returns; the connection lasts as long as `panel`. `Value` must match the signal's
    // argument type for the connect to compile.
    auto values = std::make_shared<std::vector<Value>>();
    QObject::connect(&panel, signal, [values](Value value) { values->push_back(value); });
    return values;
}

class PanelWidgetTest : public ::testing::Test {
protected:
    // One QApplication serves the whole suite. It is static, so it outlives every test, and argc
    // and argv are static as well because QApplication requires them to stay valid for its
    // lifetime.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "panel_widget_tests";
        static char* argv[] = {name, nullptr};
        static QApplication app(argc, argv);
    }

    void SetUp() override {
        // The recorder joins the broadcast before the panel is built, so any hints sent during
        // construction or initialUpdate are recorded too.
        views.addView(recorder);
        panel = std::make_unique<Ctmc012View>(model, views);
        panel->initialUpdate();
        panel->show();
    }
    void TearDown() override {
        // Undoes SetUp in reverse order: the panel goes while the recorder is still registered
        // with `views`.
        panel.reset();
        views.removeView(recorder);
    }

    QTreeWidget& list() const {
        // This dereferences the cast unchecked, so kImageList must be a QTreeWidget.
        return *qobject_cast<QTreeWidget*>(panel->control(panel_id::kImageList));
    }
    QSpinBox& spin(int field) const {
        // `field` indexes kSpinFieldIds. The tests use 0-2 for move, 3-5 for rotate and 6-8 for
        // scale, each x, y, z.
        return *qobject_cast<QSpinBox*>(panel->control(kSpinFieldIds[field]));
    }
    // QAbstractButton::click emits the signals at once, so the panel's handler, and any dialog it
    // opens, has run before this returns.
    void click(int id) { qobject_cast<QAbstractButton*>(panel->control(id))->click(); }
    // "Load" under "Sculpted Image" with the file dialog answering `path`.
    void loadSculpt(const std::string& path) {
        // The answer is queued before the click because the scripted open dialog takes it while
        // the click is being handled.
        recorded.fileAnswers.push_back(path);
        click(panel_id::kSculptLoad);
    }
    Mesh& meshOfRow(int row) const {
        // Each row keeps its mesh id in column 0 under Qt::UserRole; the mesh is looked up in the
        // scene by that id.
        return *scene.findMesh(list().topLevelItem(row)->data(0, Qt::UserRole).toInt());
    }
    int selectedRow() const {
        const auto selected = list().selectedItems();
        // Returns -1 when no row, or more than one row, is selected.
        return selected.size() == 1 ? list().indexOfTopLevelItem(selected[0]) : -1;
    }
    QImage grab() const { return panel->grab().toImage(); }
    QRect area(int id) const { return panel->control(id)->geometry(); }

    test::RecordingDialogs recorded;
    // Declared after `recorded`, which it is built from; members are initialised in declaration
    // order.
    ScopedDialogs scoped{recorded};
    test::TempDir dir;
    // `scene` comes before `model`, which is built on it, and `panel` comes last, since it needs
    // both.
    Scene scene;
    PanelModel model{scene};
    UpdateBroadcast views;
    RecordingView recorder;
    std::unique_ptr<Ctmc012View> panel;
};

TEST_F(PanelWidgetTest, LoadingTwoImagesGivesTwoCheckedRowsWithTheSecondSelected) {
    // The copy has a mixed-case name so the row can show that the name is lowercased: "Tree.TGA"
    // appears as "tree.tga".
    const std::string tree = dir.file("Tree.TGA");
    std::filesystem::copy_file(kExamples + "/torus.tga", tree);
    loadSculpt(tree);
    loadSculpt(kExamples + "/egg_64x32.png");

    ASSERT_EQ(recorded.fileRequests.size(), 2u);
    // rfind with position 0 is a starts-with test. The filter may carry more entries after the
    // image types.
    EXPECT_EQ(recorded.fileRequests[0].filter.rfind("Image Files(*.tga *.jpg *.bmp *.png)", 0), 0u);
    EXPECT_EQ(recorded.fileRequests[0].mode, FileDialogRequest::Mode::Open);
    ASSERT_EQ(list().topLevelItemCount(), 2);
    QTreeWidgetItem& first = *list().topLevelItem(0);
    const ImageBuffer& image = *scene.findImage(meshOfRow(0).sculptImageId);
    EXPECT_EQ(first.text(0), "tree.tga");
    // Column 1 shows the sculpt image's id, column 2 shows "tex <id>", and column 3 shows the
    // size; the torus is 64 x 64.
    EXPECT_EQ(first.text(1), QString::number(image.id));
    EXPECT_EQ(first.text(2), QString("tex %1").arg(image.id));
    EXPECT_EQ(first.text(3), "64 x 64");
    EXPECT_EQ(list().topLevelItem(1)->text(3), "64 x 32");
    EXPECT_TRUE(first.textAlignment(1) & Qt::AlignRight);
    EXPECT_EQ(first.checkState(0), Qt::Checked);
    EXPECT_EQ(list().topLevelItem(1)->checkState(0), Qt::Checked);
    EXPECT_EQ(selectedRow(), 1);
    EXPECT_TRUE(meshOfRow(1).isSelected());
    EXPECT_FALSE(meshOfRow(0).isSelected());
    EXPECT_EQ(list().headerItem()->text(0), "FileName");
    EXPECT_EQ(list().headerItem()->text(3), "W x H");
    EXPECT_FALSE(recorder.hints.empty());
    EXPECT_EQ(recorder.hints.back(), kHintSceneChanged);
}

TEST_F(PanelWidgetTest, UncheckedRowStaysUncheckedWhenAnotherImageIsLoaded) {
    loadSculpt(kExamples + "/sphere.png");
    loadSculpt(kExamples + "/cone.bmp");
    // Setting the check state on the item alone hides the mesh; no button is involved.
    list().topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    EXPECT_FALSE(meshOfRow(0).isVisible());
    EXPECT_EQ(selectedRow(), 1);  // hiding a mesh keeps the selection
    EXPECT_TRUE(meshOfRow(1).isSelected());

    loadSculpt(kExamples + "/torus.tga");
    ASSERT_EQ(list().topLevelItemCount(), 3);
    EXPECT_EQ(list().topLevelItem(0)->checkState(0), Qt::Unchecked);
    EXPECT_FALSE(meshOfRow(0).isVisible());
    EXPECT_EQ(list().topLevelItem(2)->checkState(0), Qt::Checked);
    EXPECT_EQ(selectedRow(), 2);
}

TEST_F(PanelWidgetTest, SelectingARowFillsTheSpinsAndTruncatesTheMesh) {
    loadSculpt(kExamples + "/sphere.png");
    loadSculpt(kExamples + "/cone.bmp");
    Mesh& mesh = meshOfRow(0);
    // The spins show hundredths, so 1.239 is shown as 123. Rotations outside 0..359 wrap: -90
    // becomes 270 and 450 becomes 90.
    mesh.move = {1.239f, -1.239f, 1.23f};
    mesh.rotate = {-90, 450, 0};
    mesh.scale = {1, 2.5f, 0.999f};
    // Cleared so that only hints sent by the selection below are counted.
    recorder.hints.clear();

    list().setCurrentItem(list().topLevelItem(0));

    const char* shown[9] = {"123", "-123", "123", "270", "90", "0", "100", "250", "99"};
    for (int field = 0; field < 9; ++field) {
        EXPECT_EQ(spin(field).text(), shown[field]) << field;
    }
    EXPECT_TRUE(mesh.isSelected());
    // Selecting the row also truncates the mesh itself to what the spins show: 1.239 becomes 1.23
    // and 0.999 becomes 0.99.
    EXPECT_FLOAT_EQ(mesh.move.x, 1.23f);
    EXPECT_FLOAT_EQ(mesh.move.y, -1.23f);
    EXPECT_EQ(mesh.rotate, (Vec3{270, 90, 0}));
    EXPECT_FLOAT_EQ(mesh.scale.z, 0.99f);
    EXPECT_EQ(qobject_cast<QLineEdit*>(panel->control(panel_id::kPeerScale))->text(),
              "DRAP Scale(100,100,100)");
    EXPECT_NE(std::count(recorder.hints.begin(), recorder.hints.end(), kHintSceneChanged), 0);
}

TEST_F(PanelWidgetTest, AListBuiltBeforeThePanelIsShownFillsTheSpins) {
    // As at start-up: the command line's files are read before the window shows.
    Scene otherScene;
    PanelModel otherModel(otherScene);
    Ctmc012View hidden(otherModel, views);
    hidden.initialUpdate();
    // The image is added to the model after initialUpdate but before the panel is shown. Only
    // rebuildImageList and show run after it, and together they must fill the spins.
    otherModel.addSculptFromFile(kExamples + "/sphere.png");
    hidden.rebuildImageList();
    hidden.show();
    auto* scaleX = qobject_cast<QSpinBox*>(hidden.control(kSpinFieldIds[6]));
    auto* moveX = qobject_cast<QSpinBox*>(hidden.control(kSpinFieldIds[0]));
    EXPECT_EQ(scaleX->text(), "100");
    EXPECT_EQ(moveX->text(), "0");
}

TEST_F(PanelWidgetTest, SpinsWriteTheirValueBackIntoTheSelectedMesh) {
    // With nothing selected a spin changes only its own text.
    spin(0).stepUp();
    spin(0).stepUp();
    EXPECT_FALSE(spin(0).text().isEmpty());
    // meshAt(0) is the axis marker, which the scene holds from the start. This is why meshCount is
    // always one more than the number of rows.
    EXPECT_EQ(scene.meshAt(0)->move, (Vec3{0, 0, 0}));
    // Reset to 0 so the steps below start from a known value once a mesh is selected.
    spin(0).setValue(0);

    loadSculpt(kExamples + "/sphere.png");
    Mesh& mesh = meshOfRow(0);
    // One step is 0.01 of a unit: from 0, two steps down give -0.02.
    spin(0).stepDown();
    EXPECT_FLOAT_EQ(mesh.move.x, -0.01f);
    spin(0).stepDown();
    EXPECT_FLOAT_EQ(mesh.move.x, -0.02f);
    spin(6).stepDown();
    EXPECT_FLOAT_EQ(mesh.scale.x, 0.99f);
    EXPECT_FLOAT_EQ(mesh.scale.y, 1.0f);  // the other components stay

    // Rotate stops at both ends instead of wrapping.
    spin(3).stepDown();
    EXPECT_EQ(spin(3).value(), 0);
    spin(3).setValue(359);
    spin(3).stepUp();
    EXPECT_EQ(mesh.rotate.x, 359.0f);

    // Typed text: inside the range it counts at once, outside it is
    // clamped to the nearer end when the edit ends.
    QLineEdit* scaleY = spin(7).findChild<QLineEdit*>();
    // Text inside the range is applied on every edit: -100 hundredths gives a Y scale of -1.0
    // without interpretText.
    scaleY->setText("-100");
    EXPECT_FLOAT_EQ(mesh.scale.y, -1.0f);
    QLineEdit* moveZ = spin(2).findChild<QLineEdit*>();
    moveZ->setText("99999");
    // 99999 is clamped to the maximum of 30000, which is a move of 300.0; the spin then shows it
    // with a group separator.
    spin(2).interpretText();
    EXPECT_EQ(spin(2).value(), 30000);
    EXPECT_FLOAT_EQ(mesh.move.z, 300.0f);
    EXPECT_EQ(spin(2).text(), "30,000");
    moveZ->setText("-99999");
    spin(2).interpretText();
    EXPECT_FLOAT_EQ(mesh.move.z, -300.0f);
}

TEST_F(PanelWidgetTest, Level17RebuildsEveryMeshAndLaterOnes) {
    loadSculpt(kExamples + "/sphere.png");
    loadSculpt(kExamples + "/cone.bmp");
    auto* level = qobject_cast<QComboBox*>(panel->control(panel_id::kLevel));
    // The items run from index 1 (level 17) to index 2 (" 9 x 9"), so fewer vertices follow a
    // lower level.
    EXPECT_EQ(level->itemText(2), " 9 x 9");
    // The vertex count at the starting level, kept to compare against once the level is lowered.
    const int32_t vertices33 = meshOfRow(0).vertexCount();

    level->setCurrentIndex(1);
    EXPECT_EQ(model.currentLevel(), 17);
    for (int row = 0; row < 2; ++row) {
        EXPECT_EQ(meshOfRow(row).level, 17);
        EXPECT_LT(meshOfRow(row).vertexCount(), vertices33);
    }
    loadSculpt(kExamples + "/torus.tga");
    // A mesh loaded after the change is built at the current level too, with the same vertex count
    // as an earlier mesh of the same level.
    EXPECT_EQ(meshOfRow(2).level, 17);
    EXPECT_EQ(meshOfRow(2).vertexCount(), meshOfRow(0).vertexCount());
}

TEST_F(PanelWidgetTest, EraseAsksAndRemovesOnlyOnYes) {
    loadSculpt(kExamples + "/sphere.png");
    const std::string cone = dir.file("Cone.BMP");
    std::filesystem::copy_file(kExamples + "/cone.bmp", cone);
    // The copy's mixed-case name "Cone.BMP" lets the question below show the lowercased file name
    // within the folder's path.
    loadSculpt(cone);

    recorded.answers = {false};
    // Erase acts on the selected row, here row 1; answering No leaves both rows and the selection
    // as they were.
    click(panel_id::kSculptErase);
    ASSERT_EQ(recorded.questions.size(), 1u);
    EXPECT_EQ(recorded.questions[0], "The item(" + dir.file("cone.bmp") +
                                         ") is removed \nfrom Sculpted image list.\nexecute it?");
    EXPECT_EQ(list().topLevelItemCount(), 2);
    EXPECT_EQ(selectedRow(), 1);

    recorded.answers = {true};
    click(panel_id::kSculptErase);
    ASSERT_EQ(list().topLevelItemCount(), 1);
    EXPECT_EQ(list().topLevelItem(0)->text(0), "sphere.png");
    EXPECT_EQ(selectedRow(), 0);
    EXPECT_TRUE(meshOfRow(0).isSelected());
    // Two meshes remain: the axis marker and the sphere.
    EXPECT_EQ(scene.meshCount(), 2);
}

// Everything a project keeps but the mesh names, which follow the new ids.
void expectSameProject(const std::string& a, const std::string& b) {
    ProjectFile first;
    ProjectFile second;
    std::string error;
    ASSERT_TRUE(loadProjectFile(a, first, error)) << error;
    ASSERT_TRUE(loadProjectFile(b, second, error)) << error;
    // Sync records are compared by count only. Meshes are compared field by field, in file order.
    EXPECT_EQ(first.syncRecords.size(), second.syncRecords.size());
    ASSERT_EQ(first.meshes.size(), second.meshes.size());
    for (size_t i = 0; i < first.meshes.size(); ++i) {
        EXPECT_EQ(first.meshes[i].selectFlags, second.meshes[i].selectFlags);
        EXPECT_EQ(first.meshes[i].move, second.meshes[i].move);
        EXPECT_EQ(first.meshes[i].rotate, second.meshes[i].rotate);
        EXPECT_EQ(first.meshes[i].scale, second.meshes[i].scale);
        EXPECT_EQ(first.meshes[i].sculpt, second.meshes[i].sculpt);
        EXPECT_EQ(first.meshes[i].texture, second.meshes[i].texture);
    }
}

TEST_F(PanelWidgetTest, SaveLoadAndSaveAgainKeepTheProject) {
    loadSculpt(kExamples + "/sphere.png");
    recorded.fileAnswers.push_back(kExamples + "/checker_512.png");
    click(panel_id::kTextureLoad);
    loadSculpt(kExamples + "/cone.bmp");
    // -250 hundredths puts the selected cone at a Y move of -2.5, which the reload must restore in
    // row 1.
    spin(1).setValue(-250);
    // Recorded only from here on, so the three changes expected below are the save, the load and
    // the second save.
    const auto changed = record<QString>(*panel, &Ctmc012View::projectFileChanged);

    const std::string first = dir.file("first.krv");
    recorded.fileAnswers.push_back(first);
    click(panel_id::kProjectSave);
    EXPECT_EQ(recorded.fileRequests.back().mode, FileDialogRequest::Mode::Save);
    EXPECT_EQ(recorded.fileRequests.back().filter.rfind("KRV File(*.krv)", 0), 0u);
    recorded.fileAnswers.push_back(first);
    click(panel_id::kProjectLoad);
    ASSERT_EQ(list().topLevelItemCount(), 2);
    EXPECT_EQ(selectedRow(), 1);
    EXPECT_FLOAT_EQ(meshOfRow(1).move.y, -2.5f);
    // The sphere's texture survives the round trip: an id of -1 would mean it has none.
    EXPECT_NE(meshOfRow(0).textureId, -1);
    const std::string second = dir.file("second.krv");
    panel->saveProjectFile(QString::fromStdString(second));

    expectSameProject(first, second);
    ASSERT_EQ(changed->size(), 3u);
    EXPECT_EQ(changed->back().toStdString(), second);
    EXPECT_TRUE(recorded.messages.empty());
}

TEST_F(PanelWidgetTest, TruncatedProjectReportsTheFileAndLeavesTheSceneAlone) {
    loadSculpt(kExamples + "/sphere.png");
    loadSculpt(kExamples + "/cone.bmp");
    const std::string path = dir.file("cut.krv");
    panel->saveProjectFile(QString::fromStdString(path));
    std::vector<uint8_t> bytes = test::fileBytes(path);
    // Cutting the last 10 bytes makes the reader run past the end of the file, which is what the
    // message must name.
    bytes.resize(bytes.size() - 10);
    test::writeBytes(path, bytes);
    const int32_t first = meshOfRow(0).id;
    const auto changed = record<QString>(*panel, &Ctmc012View::projectFileChanged);

    panel->loadProjectFile(QString::fromStdString(path));

    ASSERT_EQ(recorded.messages.size(), 1u);
    EXPECT_NE(recorded.messages[0].detail.find(path), std::string::npos);
    EXPECT_NE(recorded.messages[0].detail.find("past its end"), std::string::npos);
    EXPECT_TRUE(changed->empty());
    ASSERT_EQ(list().topLevelItemCount(), 2);
    EXPECT_EQ(meshOfRow(0).id, first);
    // The scene is untouched: the axis marker plus the two sculpts.
    EXPECT_EQ(scene.meshCount(), 3);
    // The model's loading flag is cleared again after the failed load.
    EXPECT_FALSE(model.loadingProject());
}

TEST_F(PanelWidgetTest, UnreadableSculptShowsTheLoaderMessageAndAddsNothing) {
    loadSculpt(kExamples + "/sphere.png");
    const std::string broken = dir.file("broken.png");
    // Three bytes that cannot be read as a PNG; the loader's message is shown and nothing is
    // added.
    test::writeBytes(broken, {1, 2, 3});
    loadSculpt(broken);
    EXPECT_EQ(recorded.messages.size(), 1u);
    EXPECT_EQ(list().topLevelItemCount(), 1);
    EXPECT_EQ(scene.meshCount(), 2);
}

TEST_F(PanelWidgetTest, SelectionFromTheViewSelectsTheMatchingRow) {
    loadSculpt(kExamples + "/sphere.png");
    loadSculpt(kExamples + "/cone.bmp");
    Mesh& first = meshOfRow(0);
    first.move.x = 0.5f;
    // The 3D view picks the first mesh and says so with hint 2.
    first.selectFlags |= kSelectedBit;
    meshOfRow(1).selectFlags &= ~kSelectedBit;
    recorder.hints.clear();
    views.updateAllViews(&recorder, kHintSelectionChanged);

    EXPECT_EQ(selectedRow(), 0);
    // The spin shows the picked mesh's move of 0.5 as 50 hundredths.
    EXPECT_EQ(spin(0).text(), "50");
    EXPECT_TRUE(first.isSelected());
    EXPECT_FALSE(meshOfRow(1).isSelected());
    ASSERT_FALSE(recorder.hints.empty());
    EXPECT_EQ(recorder.hints.back(), kHintSceneChanged);

    // Other hints, and the panel's own, change nothing.
    list().setCurrentItem(list().topLevelItem(1));
    views.updateAllViews(&recorder, kHintSceneChanged);
    EXPECT_EQ(selectedRow(), 1);
}

TEST_F(PanelWidgetTest, ControlsCarryNamesCaptionsAndTabOrder) {
    for (const PanelControl& entry : panelControls()) {
        // Entries with kNone have no widget. Each other entry must have one, with the table's
        // accessible name and, for push buttons, the table's caption.
        if (entry.id == panel_id::kNone) {
            continue;
        }
        QWidget* widget = panel->control(entry.id);
        ASSERT_NE(widget, nullptr) << entry.id;
        EXPECT_EQ(widget->accessibleName().toStdString(), entry.accessibleName) << entry.id;
        if (auto* button = qobject_cast<QPushButton*>(widget)) {
            EXPECT_EQ(button->text().toStdString(), entry.caption);
        }
    }
    EXPECT_EQ(panel->control(panel_id::kMoveX)->accessibleName(), "Move X");
    EXPECT_EQ(panel->control(panel_id::kScaleZ)->accessibleName(), "Scale Z");
    EXPECT_EQ(panel->control(panel_id::kTexturePreview)->accessibleName(), "Texture preview");
    EXPECT_EQ(panel->control(panel_id::kLevel)->accessibleName(), "Level");
    // The spare controls exist but are kept hidden and disabled.
    for (const int hidden : {panel_id::kProjectSpare, panel_id::kSculptSpare}) {
        EXPECT_FALSE(panel->control(hidden)->isVisible());
        EXPECT_FALSE(panel->control(hidden)->isEnabled());
    }
    EXPECT_FALSE(panel->control(panel_id::kCaptureSave)->isEnabled());
    EXPECT_EQ(qobject_cast<QLineEdit*>(panel->control(panel_id::kPeerScale))->text(),
              "DRAP-Scale(x,y,z)");
    EXPECT_TRUE(spin(0).text().isEmpty());  // empty until the first selection
    EXPECT_EQ(scene.meshAt(0)->kind, MeshKind::AxisMarker);

    // Tab moves down the form.
    int lastY = -1;
    // Walks the focus chain from the first web button and stops on returning to the panel, on a
    // null widget, or after 200 steps if the chain never closes.
    QWidget* widget = panel->control(panel_id::kUrl1);
    for (int step = 0; step < 200 && widget && widget != panel.get(); ++step) {
        if (widget->parentWidget() == panel.get() && widget->isVisible() &&
            widget->focusPolicy() != Qt::NoFocus) {
            // Only visible, focusable, direct children count. The 2-pixel slack lets widgets on
            // the same row sit slightly higher than the one before them.
            EXPECT_GE(widget->y() + 2, lastY) << widget->accessibleName().toStdString();
            lastY = widget->y();
        }
        widget = widget->nextInFocusChain();
    }
    // The walk must get down at least to the Level combo's row.
    EXPECT_GT(lastY, area(panel_id::kLevel).y() - 2);
}

TEST_F(PanelWidgetTest, DisplayButtonsAndTopWindowAreForwarded) {
    const auto display = record<int>(*panel, &Ctmc012View::displayCommand);
    const auto topMost = record<bool>(*panel, &Ctmc012View::topMostToggled);
    const auto web = record<int>(*panel, &Ctmc012View::webPageRequested);
    // Each display button emits displayCommand with its own id, so the recorded ids equal
    // kDisplayButtonIds in order.
    for (const int id : kDisplayButtonIds) {
        click(id);
    }
    EXPECT_EQ(*display,
              std::vector<int>(std::begin(kDisplayButtonIds), std::end(kDisplayButtonIds)));
    click(panel_id::kTopWindow);
    EXPECT_EQ(*topMost, std::vector<bool>{true});
    // Setting the box from code changes its state without emitting topMostToggled.
    panel->setTopMostChecked(false);
    EXPECT_FALSE(qobject_cast<QAbstractButton*>(panel->control(panel_id::kTopWindow))->isChecked());
    EXPECT_EQ(topMost->size(), 1u);  // keeping the box in step is not a click
    click(panel_id::kUrl2);
    EXPECT_EQ(*web, std::vector<int>{2});
}

QColor pixel(const QImage& image, QPoint at) {
    return image.pixelColor(at);
}

TEST_F(PanelWidgetTest, PreviewFramesDrawTheirPictures) {
    loadSculpt(kExamples + "/sphere.png");
    const QRect preview = area(panel_id::kTexturePreview);
    QImage image = grab();
    // The preview is black while the mesh has no texture. The right edge beside Top Window shows
    // the background grey.
    EXPECT_EQ(pixel(image, preview.center()), QColor(Qt::black));  // no texture
    EXPECT_EQ(pixel(image, {image.width() - 2, area(panel_id::kTopWindow).center().y()}),
              QColor(230, 230, 230));

    recorded.fileAnswers.push_back(kExamples + "/dot_1x1.png");
    click(panel_id::kTextureLoad);
    const ImageBuffer& dot = *scene.findImage(meshOfRow(0).textureId);
    // Pixel words hold red in bits 0-7, green in 8-15 and blue in 16-23.
    const QColor dotColour(int(dot.pixels[0] & 0xFF), int(dot.pixels[0] >> 8 & 0xFF),
                           int(dot.pixels[0] >> 16 & 0xFF));
    image = grab();
    for (const QPoint at : {preview.topLeft(), preview.center(), preview.bottomRight()}) {
        EXPECT_EQ(pixel(image, at), dotColour);  // one pixel stretched over all of it
    }

    // The second picture is cropped to its 36-pixel button: rows 0 and 35 show.
    const WebButtonPicture second = webButtonPicture(2);
    const auto pictureColour = [&](int x, int y) {
        const uint32_t word = second.pixels[static_cast<size_t>(y * second.width + x)];
        return QColor(int(word & 0xFF), int(word >> 8 & 0xFF), int(word >> 16 & 0xFF));
    };
    // The second web button sits at x 52 and is 36 pixels high. Rows 0 and 35 of its picture must
    // both appear, so the picture is cropped rather than scaled.
    EXPECT_EQ(area(panel_id::kUrl2), QRect(52, 0, 84, 36));
    EXPECT_EQ(pixel(image, {52 + 2, 0}), pictureColour(2, 0));
    EXPECT_EQ(pixel(image, {52 + 2, 35}), pictureColour(2, 35));
    EXPECT_EQ(pixel(image, {2, 35}), QColor(20, 40 + 105, 120 + 105));  // the first picture

    // A section bar is light blue with dark text centred in it.
    const QRect bar = area(panel_id::kSculptCaption);
    EXPECT_EQ(pixel(image, bar.topLeft() + QPoint(1, 1)), QColor(0xA0, 0xC8, 0xFF));
    // The bounds start inverted, at the opposite edges, so if no dark pixel is found, left is not
    // less than right and the assertion fails.
    int left = bar.right();
    int right = bar.left();
    for (int y = bar.top(); y <= bar.bottom(); ++y) {
        for (int x = bar.left(); x <= bar.right(); ++x) {
            if (pixel(image, {x, y}).lightness() < 100) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    ASSERT_LT(left, right);
    // The dark text's horizontal middle must be within 4 pixels of the bar's centre.
    EXPECT_NEAR((left + right) / 2.0, bar.center().x(), 4);
}

}  // namespace
}  // namespace kestrel
