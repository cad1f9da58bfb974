// Saving and loading project files on disk: messages that name the file, and
// a failed save that must leave the previous project as it was.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"
#include "viewer/panel/project_file.h"

namespace kestrel {
namespace {

using test::fileBytes;
using test::writeBytes;

namespace fs = std::filesystem;

// Three records and three meshes. Record i sets only pixel i, and mesh i points its sculpt at
// record i's path, so a load that mixes them up shows.
ProjectFile bigProject() {
    ProjectFile project;
    for (int i = 0; i < 3; ++i) {
        SyncData record{};
        record.setPath("c:\\drap\\item" + std::to_string(i) + ".drp");
        record.pixels[i] = 0x123456;
        project.syncRecords.push_back(record);
        ProjectMesh mesh;
        mesh.name = "Mesh " + std::to_string(i);
        mesh.sculpt = {2, "tex", "c:\\drap\\item" + std::to_string(i) + ".drp"};
        project.meshes.push_back(mesh);
    }
    return project;
}

// Only the previous project and nothing half-written may be left.
void expectOnlyFile(const fs::path& dir, const std::string& name) {
    // Lists every entry, so a temporary or leftover file from a save makes the list longer than
    // the single expected name.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{name});
}

TEST(ProjectFileIo, SaveAndLoadThroughDisk) {
    test::TempDir dir;
    const std::string path = dir.file("scene.krv");
    std::string error;
    ASSERT_TRUE(saveProjectFile(path, ProjectFile{}, error)) << error;
    // 26 bytes, the empty-project layout checked in the codec tests.
    EXPECT_EQ(fs::file_size(path), 26u);

    const ProjectFile project = bigProject();
    ASSERT_TRUE(saveProjectFile(path, project, error)) << error;
    EXPECT_EQ(fileBytes(path), encodeProject(project));
    ProjectFile loaded;
    ASSERT_TRUE(loadProjectFile(path, loaded, error)) << error;
    ASSERT_EQ(loaded.meshes.size(), 3u);
    EXPECT_EQ(loaded.meshes[2].sculpt.path, "c:\\drap\\item2.drp");
    // Record 1 set only pixel 1, so this checks both the right record and the right position.
    EXPECT_EQ(loaded.syncRecords[1].pixels[1], 0x123456u);
    expectOnlyFile(dir.path(), "scene.krv");
}

TEST(ProjectFileIo, LoadRefusalsNameTheFileAndKeepTheOutput) {
    test::TempDir dir;
    const std::string truncated = dir.file("cut.krv");
    std::vector<uint8_t> bytes = encodeProject(bigProject());
    bytes.resize(bytes.size() - 2);  // inside the last optionFlag
    writeBytes(truncated, bytes);
    const std::string huge = dir.file("huge.krv");
    writeBytes(huge, {});
    // 600 << 20 = 629145600 bytes, above the 536870912 accepted. The refusal here comes from the
    // file size alone.
    fs::resize_file(huge, uint64_t{600} << 20);  // sparse: nothing is written
    const std::string trailing = dir.file("trailing.krv");
    bytes = encodeProject(ProjectFile{});
    bytes.push_back(0);
    writeBytes(trailing, bytes);

    struct Case {
        std::string path;
        std::string error;
    };
    // Every message names the file. A missing file or parent reads as not found, a directory as
    // not a regular file, and a decoder refusal is prefixed with the path.
    const Case cases[] = {
        {dir.file("missing.krv"), dir.file("missing.krv") + " was not found."},
        {dir.file("no/such/dir.krv"), dir.file("no/such/dir.krv") + " was not found."},
        {truncated, "An attempt was made to access " + truncated + " past its end."},
        {dir.path().string(), dir.path().string() + " is not a regular file."},
        {huge, huge + " is too large (629145600 bytes; at most 536870912 are accepted)."},
        {trailing, trailing + " is not a valid project file: 1 unexpected bytes follow the "
                              "last Mesh block."},
    };
    for (const Case& c : cases) {
        ProjectFile out = bigProject();
        std::string error;
        EXPECT_FALSE(loadProjectFile(c.path, out, error));
        EXPECT_EQ(error, c.error);
        // Comparing encodings checks every field of out against a fresh bigProject.
        EXPECT_EQ(encodeProject(out), encodeProject(bigProject()));
    }
}

TEST(ProjectFileIo, FailedSaveLeavesPreviousFileUntouched) {
    test::TempDir dir;
    const std::string path = dir.file("scene.krv");
    std::string error;
    ASSERT_TRUE(saveProjectFile(path, ProjectFile{}, error)) << error;
    const std::vector<uint8_t> previous = fileBytes(path);

    // A file size limit makes the write fail part way, as a full disk does.
    std::signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, going past RLIMIT_FSIZE makes the write fail with EFBIG instead of
    // ending the process. The old limit is kept for restoring.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    // 4096 bytes is below the size of bigProject's encoding, so the save fails part way.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved = saveProjectFile(path, bigProject(), error);
    // Restored before any check, so a failing expectation cannot leave later tests under the small
    // limit.
    setrlimit(RLIMIT_FSIZE, &old);

    EXPECT_FALSE(saved);
    EXPECT_EQ(error, "Could not write " + path + ": File too large.");
    // The previous 26-byte file is intact byte for byte, and no partial file remains beside it.
    EXPECT_EQ(fileBytes(path), previous);
    expectOnlyFile(dir.path(), "scene.krv");
}

TEST(ProjectFileIo, SaveRefusals) {
    test::TempDir dir;
    fs::create_directory(dir.path() / "folder.krv");
    struct Case {
        std::string path;
        std::string error;
    };
    // A missing parent directory is refused as an incorrect path, while a destination that is a
    // directory fails at the write.
    const Case cases[] = {
        {dir.file("missing/scene.krv"),
         dir.file("missing/scene.krv") + " contains an incorrect path."},
        {dir.file("folder.krv"), "Could not write " + dir.file("folder.krv") + ": Is a directory."},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(saveProjectFile(c.path, bigProject(), error));
        EXPECT_EQ(error, c.error);
    }
    // The refused save must neither replace nor remove the directory.
    EXPECT_TRUE(fs::is_directory(dir.path() / "folder.krv"));
    expectOnlyFile(dir.path(), "folder.krv");
}

TEST(ProjectFileIo, SaveIntoReadOnlyDirectoryIsDenied) {
    // Root ignores directory permissions, so the save would succeed and the expectation could not
    // hold.
    if (geteuid() == 0) {
        GTEST_SKIP() << "root may write into any directory";
    }
    test::TempDir dir;
    const std::string path = dir.file("scene.krv");
    std::string error;
    ASSERT_TRUE(saveProjectFile(path, ProjectFile{}, error)) << error;
    // Read and execute only: the old file can still be read, but no entry can be created or
    // replaced in the directory.
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(saveProjectFile(path, bigProject(), error));
    // Write access is restored before the checks, so the directory is writable again even if an
    // expectation fails.
    fs::permissions(dir.path(), fs::perms::owner_all);
    EXPECT_EQ(error, "Access to " + path + " was denied.");
    EXPECT_EQ(fs::file_size(path), 26u);
}

TEST(ProjectFileIo, ReplacingKeepsPermissionsAndSymbolicLinks) {
    test::TempDir dir;
    const std::string real = dir.file("real.krv");
    const std::string link = dir.file("link.krv");
    std::string error;
    ASSERT_TRUE(saveProjectFile(real, ProjectFile{}, error)) << error;
    ASSERT_EQ(chmod(real.c_str(), 0640), 0);
    // The link target is relative and resolves against the link's own directory.
    fs::create_symlink("real.krv", link);

    // Saving through the link must write into real.krv, leave link.krv a symbolic link and keep
    // real.krv at mode 0640.
    ASSERT_TRUE(saveProjectFile(link, bigProject(), error)) << error;
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fileBytes(real), encodeProject(bigProject()));
    struct stat st {};
    ASSERT_EQ(stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

}  // namespace
}  // namespace kestrel
