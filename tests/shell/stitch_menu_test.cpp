// The 3D view's "Stitching" submenu on a real document: what it shows for
// the selected mesh, and what each entry changes.

#include "viewer/shell/stitch_menu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include <string>
#include <vector>

#include "shared/object_counter.h"
#include "tests/support/offscreen_qt_app.h"
#include "tests/support/recording_dialogs.h"
#include "viewer/shell/document.h"

namespace kestrel {
namespace {

// The torus example image, loaded as a sculpt map by loadSelected.
const std::string kTorus = std::string(KESTREL_EXAMPLES_DIR) + "/torus.tga";

// Keeps every hint the document sends to its views, so a test can count notifications and check
// their kind.
struct RecordingView : DocumentView {
    std::vector<int> hints;
    void documentUpdated(int hint) override { hints.push_back(hint); }
};

class StitchMenuTest : public ::testing::Test {
protected:
    // objectCounter is reset so each test starts from zero. The axis marker is created before the
    // view is added, so it leaves no recorded hint.
    StitchMenuTest() {
        test::ensureOffscreenQtApplication();
        objectCounter() = 0;
        document.panel().createAxisMarker();
        document.views().addView(view);
    }
    // The view is a member destroyed before the document, so it is unregistered here first.
    ~StitchMenuTest() override { document.views().removeView(view); }

    // Adds the torus sculpt and rebuilds the image list. The tests rely on the new mesh then being
    // selected.
    int32_t loadSelected() {
        const int32_t id = document.panel().addSculptFromFile(kTorus);
        document.panel().imageList().rebuildImageList();
        return id;
    }

    QAction* entry(QMenu& stitching, const char* text) {
        for (QAction* action : stitching.actions()) {
            if (action->text() == QString::fromLatin1(text)) {
                return action;
            }
        }
        ADD_FAILURE() << "no entry " << text;
        return nullptr;
    }

    // The entries' checks, in menu order: four types, Mirror, Invert.
    std::vector<bool> checks(QMenu& stitching) {
        std::vector<bool> out;
        for (const char* text : {"Sphere", "Torus", "Cylinder", "Plane", "Mirror", "Invert"}) {
            out.push_back(entry(stitching, text)->isChecked());
        }
        return out;
    }

    test::RecordingDialogs reported;
    ScopedDialogs collect{reported};
    Document document;
    RecordingView view;
};

// Each step builds a fresh menu, because a menu reflects the state at the moment it is built. The
// four types are exclusive, while Mirror and Invert toggle independently. Each change adds exactly
// one kHintSceneChanged. Position, selection and the 33 × 33 vertex grid survive every change.
TEST_F(StitchMenuTest, EntriesChangeTheSelectedMeshAndTellTheViews) {
    const int32_t id = loadSelected();
    Mesh& mesh = *document.scene().findMesh(id);
    mesh.move = {1, 2, 3};
    ASSERT_TRUE(mesh.isSelected());

    struct Step {
        const char* entry;
        StitchOptions expected;
        std::vector<bool> checks;  // shown by a menu opened afterwards
    };
    const Step steps[] = {
        {"Torus", {StitchType::Torus, false, false}, {false, true, false, false, false, false}},
        {"Mirror", {StitchType::Torus, true, false}, {false, true, false, false, true, false}},
        {"Invert", {StitchType::Torus, true, true}, {false, true, false, false, true, true}},
        {"Plane", {StitchType::Plane, true, true}, {false, false, false, true, true, true}},
        {"Mirror", {StitchType::Plane, false, true}, {false, false, false, true, false, true}},
    };
    // The number of hints expected so far, one per step.
    size_t hints = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.entry);
        QMenu menu;
        QMenu* stitching = addStitchMenu(menu, document);
        ASSERT_NE(stitching, nullptr);
        entry(*stitching, step.entry)->trigger();
        EXPECT_EQ(mesh.stitch, step.expected);
        EXPECT_EQ(view.hints.size(), ++hints);
        EXPECT_EQ(view.hints.back(), kHintSceneChanged);

        // The checks are read from a second menu built after the change, not from the one that was
        // triggered.
        QMenu after;
        EXPECT_EQ(checks(*addStitchMenu(after, document)), step.checks);
    }
    EXPECT_EQ(mesh.move, (Vec3{1, 2, 3}));
    EXPECT_TRUE(mesh.isSelected());
    EXPECT_EQ(mesh.vertexCount(), 33 * 33);

    // Picking the type the mesh has already changes nothing and tells no one.
    QMenu menu;
    // The last step left the type at Plane, so this is the "same type" case.
    entry(*addStitchMenu(menu, document), "Plane")->trigger();
    EXPECT_EQ(view.hints.size(), hints);
}

// With only the axis marker present, Sphere shows as checked and every entry is disabled.
TEST_F(StitchMenuTest, WithoutASelectedSculptMeshEverythingIsDisabled) {
    QMenu menu;
    QMenu* stitching = addStitchMenu(menu, document);
    EXPECT_EQ(stitching->title(), "Stitching");
    EXPECT_EQ(checks(*stitching), (std::vector<bool>{true, false, false, false, false, false}));
    for (QAction* action : stitching->actions()) {
        if (!action->isSeparator()) {
            EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
        }
    }
    // A mesh selected after the menu was made is not what it acts on.
    loadSelected();
    entry(*stitching, "Torus")->trigger();
    EXPECT_TRUE(view.hints.empty());
}

}  // namespace
}  // namespace kestrel
