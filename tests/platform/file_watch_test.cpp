// Change notice through folder watches on real files: the ways editors
// save, files beside the watched ones, and a watch set changed later.

#include "platform/watch/file_watch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

namespace kestrel {
namespace {

using test::writeBytes;

// Each test gets a fresh temp folder holding two files. Only map.png is in the watch set.
class FileWatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        watch = FileWatch::open(error);
        ASSERT_NE(watch, nullptr) << error;
        writeBytes(watched, {1, 2, 3});
        writeBytes(beside, {1});
        watchOnly({watched});
    }

    void watchOnly(const std::vector<std::string>& files) {
        std::vector<std::string> problems;
        watch->setFiles(files, problems);
        // The message is only built when the check fails, that is when problems has an element, so
        // front() is reached only then.
        EXPECT_TRUE(problems.empty()) << problems.front();
    }

    // Every change reported until `expected` is among them (or the deadline).
    std::vector<std::string> changesUntil(const std::string& expected) {
        // takeChanges drains what it returns, so results are gathered across polls. Duplicates are
        // kept, which lets callers check that a file was reported once.
        std::vector<std::string> seen;
        test::waitUntil(
            [&] {
                for (const std::string& file : watch->takeChanges()) {
                    seen.push_back(file);
                }
                return std::find(seen.begin(), seen.end(), expected) != seen.end();
            },
            std::chrono::seconds(5));
        return seen;
    }

    test::TempDir dir;
    const std::string watched = dir.file("map.png");
    // Both files share a folder, so the folder watch sees events for both and must filter out
    // `beside`.
    const std::string beside = dir.file("other.png");
    std::unique_ptr<FileWatch> watch;
};

TEST_F(FileWatchTest, EveryWayOfSavingIsReportedUnderTheNormalName) {
    const struct {
        const char* how;
        std::function<void(const std::string&, const std::string&)> save;
    } saves[] = {
        {"in place", [](const std::string& file, const std::string&) { writeBytes(file, {9}); }},
        {"rename over",
         [](const std::string& file, const std::string& folder) {
             // The part file is written in the same folder and renamed over the target. Only the
             // target name may be reported, not the temporary name.
             writeBytes(folder + "/.map.png.part", {8, 8});
             std::filesystem::rename(folder + "/.map.png.part", file);
         }},
        {"delete and create",
         [](const std::string& file, const std::string&) {
             // Between remove and create the file briefly does not exist, yet one report is still
             // expected.
             std::filesystem::remove(file);
             writeBytes(file, {7, 7, 7});
         }},
    };
    for (const auto& save : saves) {
        SCOPED_TRACE(save.how);
        // Each save runs against the watch set up in SetUp, and earlier rounds were already
        // drained by changesUntil.
        save.save(watched, dir.path().string());
        const std::vector<std::string> seen = changesUntil(watched);
        // Reported once, and only the watched file, however many events.
        EXPECT_EQ(seen, std::vector<std::string>{watched});
    }
}

TEST_F(FileWatchTest, AnyPathSpellingNamesTheSameFile) {
    // The ".." spelling resolves only once "sub" exists, so the folder is made before the set is
    // changed.
    const std::string roundabout = dir.file("sub/../map.png");
    std::filesystem::create_directory(dir.file("sub"));
    watchOnly({roundabout});
    writeBytes(watched, {5});
    EXPECT_EQ(changesUntil(watched), std::vector<std::string>{watched});
    // normalFilePath reduces "sub/../map.png" to the same string the watch reports.
    EXPECT_EQ(normalFilePath(roundabout), watched);
}

TEST_F(FileWatchTest, FilesLeftOutOfTheSetAreNotReported) {
    // `beside` is written first. The result must still hold only `watched`, because `beside` is
    // outside the set.
    writeBytes(beside, {2});
    writeBytes(watched, {4});
    EXPECT_EQ(changesUntil(watched), std::vector<std::string>{watched});

    // Watching the other file instead: the first is quiet from now on.
    watchOnly({beside});
    // `watched` is now outside the set. It is written before `beside`, so any report of it would
    // come first and fail the check.
    writeBytes(watched, {6});
    writeBytes(beside, {3});
    EXPECT_EQ(changesUntil(beside), std::vector<std::string>{beside});

    watchOnly({});
    writeBytes(beside, {4});
    // With an empty set nothing may be reported. waitUntil returns false when its 300 ms pass
    // without a change.
    EXPECT_FALSE(test::waitUntil([&] { return !watch->takeChanges().empty(); },
                                 std::chrono::milliseconds(300)));
}

TEST_F(FileWatchTest, AFolderThatCannotBeWatchedIsNamedAndTheRestStillWatched) {
    std::vector<std::string> problems;
    // One bad folder fails only its own file. The problem text names the folder, and `watched` is
    // still watched.
    watch->setFiles({dir.file("gone/map.png"), watched}, problems);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find(dir.file("gone")), std::string::npos) << problems[0];
    writeBytes(watched, {1});
    EXPECT_EQ(changesUntil(watched), std::vector<std::string>{watched});

    // Made later, the folder is watched at the next call.
    std::filesystem::create_directory(dir.file("gone"));
    problems.clear();
    // setFiles retries folders that failed before, so a folder made later is picked up on this
    // call.
    watch->setFiles({dir.file("gone/map.png"), watched}, problems);
    EXPECT_TRUE(problems.empty());
    writeBytes(dir.file("gone/map.png"), {1});
    EXPECT_EQ(changesUntil(dir.file("gone/map.png")),
              std::vector<std::string>{dir.file("gone/map.png")});
}

}  // namespace
}  // namespace kestrel
