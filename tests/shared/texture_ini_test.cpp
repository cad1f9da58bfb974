/*
 * These tests pin down the 532-byte capture record. It holds 256 UTF-16 title units in 512 bytes,
 * followed by window, x, y, width and height as little-endian 32-bit values at offsets 512 through
 * 528. The tests cover the encode and decode round trip, title truncation, file reading and
 * writing along with the error texts, the whole-second freshness rule, and the choice between the
 * executable's directory and a per-user fallback under XDG_RUNTIME_DIR or HOME. TempDir, ScopedEnv
 * and writeBytes from the test support give each test its own folder, environment and file
 * contents.
 */
#include "shared/texture_ini.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "tests/support/file_bytes.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace kestrel {
namespace {

using test::writeBytes;

namespace fs = std::filesystem;

// The four bytes are assembled low byte first. The top byte is cast before the shift by 24, so a
// byte of 0x80 or above does not shift into the sign bit of int.
uint32_t u32At(const std::array<uint8_t, kTextureIniSize>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

TEST(TextureIni, FieldsAtTheirOffsets) {
    TextureIniRecord record;
    record.title.fill(u'#');  // what the buffer held before the title was copied in
    record.title[0] = u'P';
    // Both characters fit in one UTF-16 unit each. 0x3042 is stored low byte first, as 0x42
    // followed by 0x30.
    record.title[1] = 0x00E9;
    record.title[2] = 0x3042;
    record.title[3] = u'\0';
    record.window = 0x04000123;
    record.x = 10;
    record.y = -20;
    record.width = 512;
    record.height = 0;

    const auto bytes = encodeTextureIni(record);
    ASSERT_EQ(bytes.size(), 532u);
    // The bytes are P, é and 0x3042, then a two-byte terminator, then the '#' fill that was left
    // after it. This shows the title is written as raw units, not cut off at the terminator.
    const uint8_t title[] = {'P', 0, 0xE9, 0, 0x42, 0x30, 0, 0, '#', 0};
    EXPECT_TRUE(std::equal(std::begin(title), std::end(title), bytes.begin()));
    // Byte 510 is the low byte of unit 255, the last title unit. It still holds the fill, so all
    // 256 units are written.
    EXPECT_EQ(bytes[510], '#');
    EXPECT_EQ(u32At(bytes, 512), 0x04000123u);
    EXPECT_EQ(u32At(bytes, 516), 10u);
    // -20 is stored in two's complement, which is 0xFFFFFFEC.
    EXPECT_EQ(u32At(bytes, 520), 0xFFFFFFECu);
    EXPECT_EQ(u32At(bytes, 524), 512u);
    EXPECT_EQ(u32At(bytes, 528), 0u);

    auto decoded = decodeTextureIni(bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->title, record.title);  // units after the terminator kept as read
    // titleUtf8 stops at the first zero unit and converts what lies before it, so the '#' fill
    // never appears in the text.
    EXPECT_EQ(decoded->titleUtf8(), "P\xC3\xA9\xE3\x81\x82");
    EXPECT_EQ(decoded->window, record.window);
    EXPECT_EQ(decoded->x, 10);
    EXPECT_EQ(decoded->y, -20);
    EXPECT_EQ(decoded->width, 512);
    EXPECT_EQ(decoded->height, 0);
}

TEST(TextureIni, TitleWithoutTerminatorAndOverlongTitles) {
    TextureIniRecord record;
    record.title.fill(u'A');
    auto decoded = decodeTextureIni(encodeTextureIni(record));
    ASSERT_TRUE(decoded);
    // When no unit is zero, all 256 units count as the title.
    EXPECT_EQ(decoded->titleUtf8(), std::string(256, 'A'));

    // An overlong title keeps 255 characters, so unit 255 remains free for the terminator.
    record.setTitle(std::string(300, 'b'));
    EXPECT_EQ(record.titleUtf8(), std::string(255, 'b'));
    EXPECT_EQ(record.title[255], u'\0');
}

TEST(TextureIni, FileRoundTripAndShortFiles) {
    test::TempDir dir;
    const std::string path = dir.file("texture.ini");
    TextureIniRecord record;
    record.setTitle("untitled - Paint");
    record.window = 77;
    record.x = 3;
    record.y = 4;
    record.width = 512;
    record.height = 511;
    std::string error;
    ASSERT_TRUE(writeTextureIni(path, record, &error)) << error;
    // A written file holds exactly the record and nothing else.
    EXPECT_EQ(fs::file_size(path), 532u);
    auto read = readTextureIni(path, &error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(read->titleUtf8(), "untitled - Paint");
    EXPECT_EQ(read->height, 511);

    // A longer file is read for its first 532 bytes; a shorter one is refused.
    const auto encoded = encodeTextureIni(record);
    std::vector<uint8_t> bytes(encoded.begin(), encoded.end());
    // Padding with 0xAB bytes shows that anything past byte 532 is ignored.
    bytes.resize(600, 0xAB);
    writeBytes(path, bytes);
    read = readTextureIni(path, nullptr);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->height, 511);

    bytes.resize(531);
    writeBytes(path, bytes);
    // One byte short is refused both in memory and from disk. The error names the path and both
    // sizes.
    EXPECT_FALSE(decodeTextureIni(bytes));
    EXPECT_FALSE(readTextureIni(path, &error));
    EXPECT_EQ(error, path + " holds 531 bytes; a capture record has 532.");
    // An empty file is refused as well. A null error pointer is accepted and receives no text.
    writeBytes(path, {});
    EXPECT_FALSE(readTextureIni(path, nullptr));

    // A missing file gets its own message, distinct from the short-file message.
    EXPECT_FALSE(readTextureIni(dir.file("none.ini"), &error));
    EXPECT_EQ(error, dir.file("none.ini") + " was not found.");
}

TEST(TextureIni, FailedWriteKeepsEarlierFile) {
    test::TempDir dir;
    std::string error;
    EXPECT_FALSE(writeTextureIni(dir.file("gone/texture.ini"), TextureIniRecord{}, &error));
    // A missing parent directory is reported as an incorrect path.
    EXPECT_EQ(error, dir.file("gone/texture.ini") + " contains an incorrect path.");

    // A directory standing at the target path makes the write fail. Afterwards that directory is
    // still there and is the only entry in the folder, so nothing else is left beside it.
    fs::create_directory(dir.path() / "texture.ini");
    EXPECT_FALSE(writeTextureIni(dir.file("texture.ini"), TextureIniRecord{}, nullptr));
    EXPECT_TRUE(fs::is_directory(dir.path() / "texture.ini"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(TextureIni, FreshnessCountsWholeSeconds) {
    test::TempDir dir;
    const std::string path = dir.file("texture.ini");
    ASSERT_TRUE(writeTextureIni(path, TextureIniRecord{}, nullptr));
    // Both the access and modification times are set to 0.9 seconds past a whole second. utimensat
    // with AT_FDCWD resolves the path against the current directory.
    const timespec times[2] = {{1700000000, 900000000}, {1700000000, 900000000}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);

    auto written = fileWriteTimeSeconds(path);
    ASSERT_TRUE(written);
    // The fraction is dropped, giving 1700000000 rather than a rounded 1700000001.
    EXPECT_EQ(*written, 1700000000);
    // The record counts as fresh only when its whole second is strictly later than the given one.
    // Here 1699999999 passes, while an equal or later second does not.
    EXPECT_FALSE(isTextureIniFresh(*written, 1700000000));  // same second: stale
    EXPECT_FALSE(isTextureIniFresh(*written, 1700000001));
    EXPECT_TRUE(isTextureIniFresh(*written, 1699999999));
    EXPECT_FALSE(fileWriteTimeSeconds(dir.file("missing.ini")));
}

TEST(TextureIni, DirectoryBesideExecutableElsePerUser) {
    // executableDirectory returns the canonical build directory with a trailing slash.
    EXPECT_EQ(executableDirectory(), fs::canonical(KESTREL_BIN_DIR).string() + "/");

    test::TempDir dir;
    const std::string exeDir = dir.path().string();
    // A writable directory is used as it is, with a slash appended.
    EXPECT_EQ(textureIniDirectory(exeDir), exeDir + "/");
    EXPECT_EQ(textureIniPath(exeDir + "/"), exeDir + "/texture.ini");

    // An executable directory that cannot be written falls back per user.
    const std::string unwritable = dir.file("not-there");
    // The environment setting is held in an optional so that emplace at the later step destroys
    // the first ScopedEnv before it installs the second.
    std::optional<test::ScopedEnv> runtimeDir;
    runtimeDir.emplace("XDG_RUNTIME_DIR", dir.file("run"));
    // The run directory is created before the call, and the kestrel subdirectory is expected to
    // appear inside it.
    fs::create_directory(dir.path() / "run");
    EXPECT_EQ(textureIniDirectory(unwritable), dir.file("run") + "/kestrel/");
    // The per-user directory is created with owner read, write and search rights only.
    EXPECT_EQ(fs::status(dir.path() / "run/kestrel").permissions() & fs::perms::all,
              fs::perms::owner_all);

    // With XDG_RUNTIME_DIR given no value, the fallback moves to HOME/.cache/kestrel/, and the
    // call creates that directory.
    runtimeDir.emplace("XDG_RUNTIME_DIR", std::nullopt);
    const test::ScopedEnv home("HOME", dir.file("home"));
    fs::create_directory(dir.path() / "home");
    EXPECT_EQ(textureIniDirectory(unwritable), dir.file("home") + "/.cache/kestrel/");
    EXPECT_TRUE(fs::is_directory(dir.path() / "home/.cache/kestrel"));
}

}  // namespace
}  // namespace kestrel
