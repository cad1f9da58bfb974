// The main window's GUI-free helpers: the recent-file list, sorting dropped
// files, and the title.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"
#include "viewer/shell/dropped_files.h"
#include "viewer/shell/recent_files.h"
#include "viewer/shell/window_title.h"

namespace kestrel {
namespace {

using Paths = std::vector<std::string>;

// Twelve adds overflow the ten-entry limit, so 0.krv and 1.krv drop off. Adding 5.krv again moves
// it to the front instead of adding a copy. The empty path is ignored, which leaves 5, 11, 10, 9,
// 8, 7, 6, 4, 3, 2.
TEST(RecentFiles, NewestFirstEachOnceAtMostTen) {
    RecentFiles recent;
    for (int i = 0; i < 12; ++i) {
        recent.add("/p/" + std::to_string(i) + ".krv");
    }
    recent.add("/p/5.krv");
    recent.add("");
    ASSERT_EQ(recent.paths().size(), 10u);
    EXPECT_EQ(recent.paths()[0], "/p/5.krv");
    EXPECT_EQ(recent.paths()[1], "/p/11.krv");
    EXPECT_EQ(recent.paths()[9], "/p/2.krv");

    // Read back from settings: order kept, blanks and repeats dropped.
    const RecentFiles stored(Paths{"/a", "", "/b", "/a", "/c"});
    EXPECT_EQ(stored.paths(), (Paths{"/a", "/b", "/c"}));
}

// Extensions match in any case (PNG, Tga, KRV). Refused entries keep the order they were given in.
// A folder named like an image and a missing path each get their own reason.
TEST(DroppedFiles, ProjectsAndImagesByExtensionOthersRefusedWithAReason) {
    test::TempDir dir;
    for (const char* name :
         {"a.PNG", "b.jpeg", "c.Tga", "d.bmp", "e.jpg", "scene.KRV", "notes.txt"}) {
        test::writeBytes(dir.file(name), {1});
    }
    std::filesystem::create_directory(dir.path() / "folder.png");
    const DroppedFiles sorted =
        sortDroppedFiles({dir.file("a.PNG"), dir.file("scene.KRV"), dir.file("b.jpeg"),
                          dir.file("c.Tga"), dir.file("d.bmp"), dir.file("e.jpg"),
                          dir.file("notes.txt"), dir.file("folder.png"), dir.file("gone.png")});
    EXPECT_EQ(sorted.projects, (Paths{dir.file("scene.KRV")}));
    EXPECT_EQ(sorted.sculpts, (Paths{dir.file("a.PNG"), dir.file("b.jpeg"), dir.file("c.Tga"),
                                     dir.file("d.bmp"), dir.file("e.jpg")}));
    ASSERT_EQ(sorted.refused.size(), 3u);
    // rfind from position 0 checks only the prefix, so the reason may go on after this text.
    EXPECT_EQ(sorted.refused[0].rfind(dir.file("notes.txt") + ": not a sculpt image", 0), 0u);
    EXPECT_EQ(sorted.refused[1], dir.file("folder.png") + ": a folder, not a file");
    EXPECT_EQ(sorted.refused[2], dir.file("gone.png") + ": the file does not exist");
}

// The title shows only the project's file name, not its folder.
TEST(WindowTitle, UntitledUntilAProjectIsNamed) {
    EXPECT_EQ(windowTitleFor(""), "krv - Untitled");
    EXPECT_EQ(windowTitleFor("/home/me/shapes/scene.krv"), "krv - scene.krv");
}

}  // namespace
}  // namespace kestrel
