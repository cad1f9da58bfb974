// The viewer following saved files and switching its light through the 3D
// view's context menu, on the test program's private X server; the choices
// kept in the settings and overridden by the command line for one run.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSettings>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tests/support/process_until.h"
#include "tests/support/recording_dialogs.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "tests/support/viewer_application.h"
#include "viewer/panel/widgets/ctmc012_view.h"
#include "viewer/shell/file_follower.h"
#include "viewer/shell/main_window.h"
#include "viewer/view/gl_view.h"

namespace kestrel {
namespace {

using test::fileBytes;
using test::processUntil;
using test::writeBytes;

const std::string kExamples = KESTREL_EXAMPLES_DIR;

// Each test runs with settings kept in its own config folder and with one mesh made from a copy of
// the sphere at `map`, which the saves below overwrite.
class MainWindowFollowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureViewerApplication(); }

    void SetUp() override {
        // Choices are saved through QSettings; keeping them under the temporary folder stops tests
        // from reading each other's choices or the user's.
        test::keepSettingsIn(dir.file("config"));
        std::filesystem::copy_file(kExamples + "/sphere.png", map);
        window = std::make_unique<MainWindow>(document);
        window->panel().initialUpdate();
        // A negative result means the map did not load.
        ASSERT_GE(document.panel().addSculptFromFile(map), 0);
        window->panel().rebuildImageList();
    }

    // The window goes first, before the document and the dialog recorder it was built on.
    void TearDown() override { window.reset(); }

    // The mesh added last: the map's mesh, or a later file's once the panel has loaded one.
    Mesh& mesh() { return *document.scene().meshAt(document.scene().meshCount() - 1); }
    // The egg map is 32 high, the sphere more.
    int sculptHeight() { return document.scene().findImage(mesh().sculptImageId)->height; }

    // The context menu's entry named `text`.
    QAction* entry(QMenu& menu, const QString& text) {
        // Returns the first action whose text matches exactly, or nullptr when there is none.
        for (QAction* action : menu.actions()) {
            if (action->text() == text) {
                return action;
            }
        }
        return nullptr;
    }
    void toggle(const QString& text) {
        // Each call builds a fresh menu, so the action's check state mirrors the current setting
        // before trigger() flips it.
        std::unique_ptr<QMenu> menu = window->buildViewMenu();
        ASSERT_NE(entry(*menu, text), nullptr) << text.toStdString();
        entry(*menu, text)->trigger();
    }

    // Saves the egg map over the sphere, or the sphere back, in `how`.
    void save(const std::string& how, const std::string& example) {
        const std::vector<uint8_t> bytes = fileBytes(kExamples + "/" + example);
        // Three ways an editor may save: write a side file and rename it over, remove and
        // recreate, or overwrite in place.
        if (how == "rename") {
            writeBytes(map + ".part", bytes);
            std::filesystem::rename(map + ".part", map);
        } else if (how == "delete and create") {
            std::filesystem::remove(map);
            writeBytes(map, bytes);
        } else {
            writeBytes(map, bytes);
        }
    }

    test::TempDir dir;
    test::ScopedEnv config{"XDG_CONFIG_HOME", dir.file("config")};
    const std::string map = dir.file("map.png");
    test::RecordingDialogs recorded;
    ScopedDialogs scoped{recorded};
    Document document;
    std::unique_ptr<MainWindow> window;
};

TEST_F(MainWindowFollowTest, EverySaveReachesTheMeshAndItsPlacementStays) {
    // Default options leave following on, as nothing is saved yet.
    window->applyViewOptions(CliOptions{});
    mesh().move = {0.3f, 0, -0.2f};
    mesh().scale = {2, 2, 2};
    int paints = 0;
    QObject::connect(&window->view(), &GLView::painted, [&] { ++paints; });
    window->show();
    ASSERT_TRUE(processUntil([&] { return window->view().isExposed(); }));

    // Height 32 means the egg map and 0 means the sphere back; the saves alternate, so every save
    // changes the height, for example "rename" expects sphereHeight again.
    const std::pair<const char*, int> saves[] = {
        {"in place", 32}, {"rename", 0}, {"delete and create", 32}, {"rename", 0}};
    const int sphereHeight = sculptHeight();
    // If the sphere were also 32 high, no change could be seen.
    ASSERT_NE(sphereHeight, 32);
    for (const auto& [how, height] : saves) {
        SCOPED_TRACE(how);
        const int expected = height != 0 ? height : sphereHeight;
        const int paintsBefore = paints;
        save(how, height != 0 ? "egg_64x32.png" : "sphere.png");
        EXPECT_TRUE(processUntil([&] { return sculptHeight() == expected; }, 5000));
        // The view shows it.
        EXPECT_TRUE(processUntil([&] { return paints > paintsBefore; }, 5000));
    }
    // Reloading replaces the mesh's shape but keeps the move and scale set above.
    EXPECT_EQ(mesh().move, (Vec3{0.3f, 0, -0.2f}));
    EXPECT_EQ(mesh().scale, (Vec3{2, 2, 2}));

    // A map loaded later through the panel is followed as well.
    const std::string later = dir.file("later.png");
    std::filesystem::copy_file(kExamples + "/sphere.png", later);
    // Loading adds a new mesh, so mesh() now refers to the one built from `later`.
    window->panel().loadSculptFiles({QString::fromStdString(later)});
    ASSERT_EQ(document.scene().findImage(mesh().sculptImageId)->path, later);
    writeBytes(later, fileBytes(kExamples + "/egg_64x32.png"));
    EXPECT_TRUE(processUntil([&] { return sculptHeight() == 32; }, 5000));
    EXPECT_TRUE(recorded.messages.empty());
}

TEST_F(MainWindowFollowTest, AHalfWrittenSaveIsSurvivedAndTheCompletedOneFollowed) {
    window->applyViewOptions(CliOptions{});
    const std::vector<Vec3> before = mesh().vertices;
    const std::vector<uint8_t> egg = fileBytes(kExamples + "/egg_64x32.png");
    // The first third of the egg's bytes, too short to decode.
    writeBytes(map, {egg.begin(), egg.begin() + static_cast<long>(egg.size() / 3)});
    // Follow gives up on it quietly: the settling wait passes, the mesh stays.
    EXPECT_FALSE(processUntil([&] { return mesh().vertices != before; }, 800));
    EXPECT_TRUE(recorded.messages.empty());
    writeBytes(map, egg);
    EXPECT_TRUE(processUntil([&] { return sculptHeight() == 32; }, 5000));
}

TEST_F(MainWindowFollowTest, OffByTheCheckOrTheCommandLineNothingFollows) {
    const std::function<void()> turnOff[] = {
        [&] {
            window->applyViewOptions(CliOptions{});
            toggle(QStringLiteral("Follow files"));
        },
        [&] {
            CliOptions options;
            options.noFollow = true;
            window->applyViewOptions(options);
        },
    };
    for (const auto& off : turnOff) {
        off();
        EXPECT_FALSE(window->fileFollower().isEnabled());
        save("in place", "egg_64x32.png");
        // The 800 ms wait must pass with no reload; the sphere is then written back, so the next
        // case starts from the same map.
        EXPECT_FALSE(processUntil([&] { return sculptHeight() == 32; }, 800));
        save("in place", "sphere.png");
    }
    // The check's choice was kept; the command line's was not.
    EXPECT_FALSE(
        QSettings(kSettingsOrganisation, kSettingsApplication).value("FollowFiles", true).toBool());
}

TEST_F(MainWindowFollowTest, TheMenuChoicesAreKeptAndTheCommandLineOverridesThemForOneRun) {
    window->applyViewOptions(CliOptions{});
    std::unique_ptr<QMenu> menu = window->buildViewMenu();
    // The menu must carry an accessible name.
    EXPECT_FALSE(menu->accessibleName().isEmpty());
    for (const QString& text : {QStringLiteral("Follow files"), QStringLiteral("Studio light")}) {
        QAction* action = entry(*menu, text);
        ASSERT_NE(action, nullptr) << text.toStdString();
        EXPECT_TRUE(action->isCheckable());
    }
    EXPECT_TRUE(entry(*menu, QStringLiteral("Follow files"))->isChecked());
    EXPECT_FALSE(entry(*menu, QStringLiteral("Studio light"))->isChecked());
    EXPECT_EQ(window->view().lightMode, LightMode::Classic);

    toggle(QStringLiteral("Studio light"));
    toggle(QStringLiteral("Follow files"));
    EXPECT_EQ(window->view().lightMode, LightMode::Studio);

    // A new window reads the choices back; the menu shows them. (The menu
    // belongs to its window: it goes first.)
    menu.reset();
    window.reset();
    window = std::make_unique<MainWindow>(document);
    window->applyViewOptions(CliOptions{});
    EXPECT_EQ(window->view().lightMode, LightMode::Studio);
    EXPECT_FALSE(window->fileFollower().isEnabled());
    menu = window->buildViewMenu();
    EXPECT_TRUE(entry(*menu, QStringLiteral("Studio light"))->isChecked());
    EXPECT_FALSE(entry(*menu, QStringLiteral("Follow files"))->isChecked());

    // --light classic for this run only.
    CliOptions classic;
    classic.light = LightMode::Classic;
    window->applyViewOptions(classic);
    EXPECT_EQ(window->view().lightMode, LightMode::Classic);
    EXPECT_EQ(QSettings(kSettingsOrganisation, kSettingsApplication).value("Light").toString(),
              QStringLiteral("studio"));
}

}  // namespace
}  // namespace kestrel
