// The panel's list rows, selection, spin write-back, "Erase", "Update",
// Level choice, form layout and preview pictures without their widgets, on
// real image files.

#include "viewer/panel/panel_operations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/recording_dialogs.h"
#include "tests/support/temp_dir.h"
#include "viewer/panel/frame_pixels.h"
#include "viewer/panel/panel_layout.h"
#include "viewer/panel/spin_conversions.h"

namespace kestrel {
namespace {

// Tests the functions behind the panel's widgets, with no widget created: list rows, row selection
// and check boxes, spin write-back, peer scale text, Erase with its question, Update, the level
// combo, dialog-unit layout and preview pixel copies. The fixture starts each test with a scene
// that holds only the axis marker. It sends dialogs to `recorded`, where `answers` scripts the
// replies to questions and `questions` collects their text. Tests that need no scene are plain
// TEST cases.
const std::string kExamples = KESTREL_EXAMPLES_DIR;

class PanelOperationsTest : public ::testing::Test {
protected:
    // The object counter is not reset here, so these tests compare the ids that calls return,
    // never fixed numbers.
    void SetUp() override { model.createAxisMarker(); }

    int32_t load(const std::string& path) {
        const int32_t id = model.addSculptFromFile(path);
        model.imageList().rebuildImageList();
        return id;
    }

    test::RecordingDialogs recorded;
    // Declared after recorded, so the recorder exists before dialogs are routed to it.
    ScopedDialogs scoped{recorded};
    test::TempDir dir;
    Scene scene;
    PanelModel model{scene};
};

TEST(DisplayFileName, IsTheLowerCasedNameAfterTheLastSeparator) {
    // The name shown is the part after the last '/' or '\' in lower case, including non-ASCII
    // letters; a path ending in a separator shows an empty name.
    const std::pair<std::string, std::string> cases[] = {
        {"/home/u/Maps/Tree.TGA", "tree.tga"},
        {"C:\\Maps\\Old\\EGG.Png", "egg.png"},
        {"/mixed\\dir/Ä.BMP", "ä.bmp"},
        {"NoFolder.JPG", "nofolder.jpg"},
        {"/ends/in/", ""},
    };
    for (const auto& [path, shown] : cases) {
        EXPECT_EQ(displayFileName(path), shown) << path;
    }
}

TEST_F(PanelOperationsTest, RowsShowEachSculptImageInListOrder) {
    const std::string tree = dir.file("Tree.TGA");
    std::filesystem::copy_file(kExamples + "/torus.tga", tree);
    const int32_t first = load(tree);
    const int32_t second = load(kExamples + "/egg_64x32.png");

    // One row per sculpt mesh, in load order; the marker has no row.
    const std::vector<ImageListRow> rows = imageListRows(model);
    ASSERT_EQ(rows.size(), 2u);
    const ImageBuffer& treeImage = *scene.findImage(scene.findMesh(first)->sculptImageId);
    // A row holds the mesh id, the shown file name, the image id as text, the image name and the
    // size as "width x height".
    EXPECT_EQ(rows[0], (ImageListRow{first, "tree.tga", std::to_string(treeImage.id),
                                     "tex " + std::to_string(treeImage.id), "64 x 64"}));
    EXPECT_EQ(rows[1].meshId, second);
    EXPECT_EQ(rows[1].fileName, "egg_64x32.png");
    EXPECT_EQ(rows[1].size, "64 x 32");
    // The path itself is kept as given, for opening it again.
    EXPECT_EQ(treeImage.path, tree);
}

TEST_F(PanelOperationsTest, SelectingARowSelectsItsMeshAndTruncatesItsValues) {
    const int32_t first = load(kExamples + "/sphere.png");
    const int32_t second = load(kExamples + "/cone.bmp");
    Mesh& mesh = *scene.findMesh(first);
    mesh.move = {1.239f, -1.239f, 1.23f};
    // Out-of-range and fractional values, so the write-back through the spins can be seen.
    mesh.rotate = {-90, 450, 359.9f};
    mesh.scale = {0.999f, -1, 2.5f};

    // The check list gives each row's visibility in row order, so the first mesh is shown and the
    // second is hidden.
    EXPECT_EQ(model.imageList().selectRow(first, {true, false}), &mesh);

    EXPECT_TRUE(mesh.isSelected());
    EXPECT_FALSE(scene.findMesh(second)->isSelected());
    EXPECT_EQ(model.imageList().selectedMeshId(), first);
    EXPECT_TRUE(mesh.isVisible());
    EXPECT_FALSE(scene.findMesh(second)->isVisible());
    EXPECT_FLOAT_EQ(mesh.move.x, 1.23f);
    EXPECT_FLOAT_EQ(mesh.move.y, -1.23f);
    EXPECT_FLOAT_EQ(mesh.move.z, 1.23f);
    // -90 wraps to 270 and 450 to 90, and 359.9 is cut to 359, not rounded to 360.
    EXPECT_EQ(mesh.rotate, (Vec3{270, 90, 359}));
    EXPECT_FLOAT_EQ(mesh.scale.x, 0.99f);
    EXPECT_FLOAT_EQ(mesh.scale.y, -1.0f);

    // A check box change keeps the selection.
    model.imageList().setRowChecks({false, true});
    EXPECT_TRUE(mesh.isSelected());
    EXPECT_FALSE(mesh.isVisible());
    EXPECT_TRUE(scene.findMesh(second)->isVisible());
}

TEST(SpinComponent, WritesOneComponentFromItsPosition) {
    struct Case {
        int field;
        int32_t position;
        Vec3 Mesh::*vector;
        int component;
        float value;
    };
    // Fields 0 to 2 are move x, y and z at 0.01 per step; 3 to 5 are rotate in whole degrees; 6 to
    // 8 are scale at 0.01 per step. Position 65535 is read as the signed 16-bit value -1.
    const Case cases[] = {
        {0, -1, &Mesh::move, 0, -0.01f},     {1, 2, &Mesh::move, 1, 0.02f},
        {2, 65535, &Mesh::move, 2, -0.01f},  // a raw 16-bit position
        {3, 270, &Mesh::rotate, 0, 270.0f},  {5, 359, &Mesh::rotate, 2, 359.0f},
        {6, 99, &Mesh::scale, 0, 0.99f},     {7, -100, &Mesh::scale, 1, -1.0f},
        {8, 30000, &Mesh::scale, 2, 300.0f},
    };
    for (const Case& c : cases) {
        Mesh mesh;
        mesh.move = {7, 7, 7};
        mesh.rotate = {7, 7, 7};
        mesh.scale = {7, 7, 7};
        applySpinComponent(mesh, c.field, c.position);
        // Every other component must keep its 7, so a field writes exactly one value.
        for (Vec3 Mesh::*vector : {&Mesh::move, &Mesh::rotate, &Mesh::scale}) {
            const Vec3& v = mesh.*vector;
            const float got[3] = {v.x, v.y, v.z};
            for (int i = 0; i < 3; ++i) {
                const float want = vector == c.vector && i == c.component ? c.value : 7.0f;
                EXPECT_FLOAT_EQ(got[i], want) << "field " << c.field << " component " << i;
            }
        }
    }
}

TEST(PeerScaleText, ShowsPercentTruncated) {
    Mesh mesh;
    EXPECT_EQ(peerScaleText(mesh), "DRAP Scale(100,100,100)");
    mesh.peerScale = {0.5f, 2.0f, -0.257f};
    // Each axis is multiplied by 100 and cut toward zero: -0.257 gives -25.7, shown as -25.
    EXPECT_EQ(peerScaleText(mesh), "DRAP Scale(50,200,-25)");
}

TEST_F(PanelOperationsTest, EraseAsksWithTheLowerCasedPathAndRemovesOnYes) {
    // With no selected sculpt mesh, Erase returns false without asking.
    EXPECT_FALSE(eraseSelectedSculpt(model));  // nothing selected: nothing asked
    EXPECT_TRUE(recorded.questions.empty());

    const std::string upper = dir.file("Cone.BMP");
    std::filesystem::copy_file(kExamples + "/cone.bmp", upper);
    const int32_t first = load(kExamples + "/sphere.png");
    const int32_t second = load(upper);
    SyncData record{};
    // This record matches the mesh's path only when case is ignored, and it must be removed along
    // with the mesh.
    record.setPath(dir.file("CONE.bmp"));  // the same path in other letters
    model.peerRecords().add(record);

    recorded.answers = {false};
    // Answering no still returns true but removes nothing.
    EXPECT_TRUE(eraseSelectedSculpt(model));
    ASSERT_EQ(recorded.questions.size(), 1u);
    // The temporary folder's name is lower case already.
    EXPECT_EQ(recorded.questions[0], "The item(" + dir.file("cone.bmp") +
                                         ") is removed \nfrom Sculpted image list.\nexecute it?");
    EXPECT_NE(scene.findMesh(second), nullptr);
    EXPECT_EQ(model.peerRecords().syncList().size(), 1u);

    recorded.answers = {true};
    EXPECT_TRUE(eraseSelectedSculpt(model));
    EXPECT_EQ(scene.findMesh(second), nullptr);
    EXPECT_TRUE(model.peerRecords().syncList().empty());
    // After removal the remaining row's mesh takes the selection.
    EXPECT_EQ(model.imageList().rowMeshIds(), std::vector<int32_t>{first});
    EXPECT_EQ(model.imageList().selectedMeshId(), first);
    // The erased mesh's sculpt image goes with it.
    EXPECT_EQ(scene.imageCount(), 1);
}

TEST_F(PanelOperationsTest, UpdateRereadsChangedFilesAndKeepsTheSelection) {
    const std::string path = dir.file("map.png");
    std::filesystem::copy_file(kExamples + "/sphere.png", path);
    const int32_t first = load(path);
    const int32_t second = load(kExamples + "/cone.bmp");
    const std::vector<Vec3> before = scene.findMesh(first)->vertices;

    // Only the file changes; no panel call is made until Update.
    std::filesystem::copy_file(kExamples + "/egg_64x32.png", path,
                               std::filesystem::copy_options::overwrite_existing);
    updateAllSculpts(model);

    EXPECT_NE(scene.findMesh(first)->vertices, before);
    // The new file is 64 x 32, so the re-read image takes its height.
    EXPECT_EQ(scene.findImage(scene.findMesh(first)->sculptImageId)->height, 32);
    EXPECT_EQ(model.imageList().selectedMesh(), scene.findMesh(second));
}

TEST(LevelCombo, IndexGivesTheLevel) {
    // The combo rows are levels 33, 17 and 9; any other index gives no level.
    EXPECT_EQ(levelForComboIndex(0), 33);
    EXPECT_EQ(levelForComboIndex(1), 17);
    EXPECT_EQ(levelForComboIndex(2), 9);
    EXPECT_EQ(levelForComboIndex(3), std::nullopt);
    EXPECT_EQ(levelForComboIndex(-1), std::nullopt);
}

TEST(PanelLayout, DialogUnitsBecomePixelsRoundedOneByOne) {
    EXPECT_EQ(averageCharWidth(52 * 6), 6);
    // The average is the text width divided by 52, rounded: 342 / 52 = 6.58, which becomes 7.
    EXPECT_EQ(averageCharWidth(52 * 6 + 30), 7);  // 6.58 average rounds up
    const DialogBaseUnits units{6, 13};
    // x and width are scaled by 6 / 4 and y and height by 13 / 8, each rounded on its own: 3 gives
    // 4.5, rounded to 5; 14 gives 22.75, rounded to 23.
    EXPECT_EQ(dialogRectToPixels({3, 330, 30, 14}, units), (DialogRect{5, 536, 45, 23}));
    EXPECT_EQ(dialogRectToPixels(kPanelSize, units), (DialogRect{0, 0, 162, 752}));
}

TEST(PanelLayout, EveryControlLiesInsideTheFormWithAUniqueId) {
    std::vector<int> ids;
    for (const PanelControl& control : panelControls()) {
        EXPECT_GE(control.rect.x, 0) << control.accessibleName;
        EXPECT_LE(control.rect.x + control.rect.width, kPanelSize.width) << control.accessibleName;
        EXPECT_LE(control.rect.y, kPanelSize.height) << control.accessibleName;
        EXPECT_STRNE(control.accessibleName, "");
        // Static texts with kNone may share an id; every other id must occur once.
        if (control.id != panel_id::kNone) {
            EXPECT_EQ(std::count(ids.begin(), ids.end(), control.id), 0) << control.id;
            ids.push_back(control.id);
        }
    }
    // The count pins how many controls carry an id.
    EXPECT_EQ(ids.size(), 39u);
    EXPECT_STREQ(findPanelControl(panel_id::kSculptErase)->caption, "Erase");
    EXPECT_EQ(findPanelControl(panel_id::kNone), nullptr);
}

TEST(FramePixels, CopiesWithRedAndBlueExchangedAndReusesTheArray) {
    // Each pixel's low and high colour bytes swap, and the top byte is dropped: 0xFF0000FF becomes
    // 0x00FF0000, and 0x00123456 becomes 0x00563412.
    const uint32_t source[6] = {0xFF0000FFu, 0x00FF0000u, 0x0000FF00u, 0x00123456u, 0, 0x00ABCDEFu};
    FramePixels frame;
    // A null source leaves the frame empty.
    setFramePixels(nullptr, frame, 3, 2);
    EXPECT_TRUE(frame.empty());

    setFramePixels(source, frame, 3, 2);
    EXPECT_EQ(frame.pixels, (std::vector<uint32_t>{0x00FF0000u, 0x000000FFu, 0x0000FF00u,
                                                   0x00563412u, 0, 0x00EFCDABu}));
    // Another size gets a new array; the same size keeps it.
    setFramePixels(source + 3, frame, 3, 1);
    EXPECT_EQ(frame.width, 3);
    EXPECT_EQ(frame.height, 1);
    EXPECT_EQ(frame.pixels, (std::vector<uint32_t>{0x00563412u, 0, 0x00EFCDABu}));
    // Same width and height as the last call, so the existing array must be reused, not allocated
    // again.
    const uint32_t* array = frame.pixels.data();
    setFramePixels(source, frame, 3, 1);
    EXPECT_EQ(frame.pixels.data(), array);
    EXPECT_EQ(frame.pixels[0], 0x00FF0000u);
}

}  // namespace
}  // namespace kestrel
