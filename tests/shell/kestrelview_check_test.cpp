// kestrelview --check run as a process on hand-made maps: exit statuses,
// the report's lines, the JSON and the sample picture read back.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tests/support/run_process.h"
#include "tests/support/sculpt_maps.h"
#include "tests/support/temp_dir.h"
#include "viewer/imaging/codecs/image_codec.h"
#include "viewer/scene/sculpt_builder.h"
#include "viewer/scene/sculpt_check.h"
#include "viewer/scene/sculpt_sample_picture.h"

namespace kestrel {
namespace {

using test::Rgb;
using test::runProcess;
using test::sculptMap;

// This is the built viewer binary, found through the build directory that KESTREL_BIN_DIR names.
const std::string kProgram = std::string(KESTREL_BIN_DIR) + "/kestrelview";

// A sphere whose poles are points and whose rows run around a diamond, so
// that column 0 and the last column are neighbours like any others.
Rgb goodSphere(int32_t column, int32_t row) {
    // Rows 0 and 7 collapse to single points, with blue 16 at row 0 and blue 240 at row 7.
    if (row == 0 || row == 7) {
        return {128, 128, row == 0 ? 16 : 240};
    }
    // Columns 0 to 3 use side +1, and columns 4 to 7 use side -1.
    const int32_t k = column % 4;
    const int32_t side = column / 4 == 0 ? 1 : -1;
    // With k running 0, 1, 2, 1, the red and green values trace a diamond around 128. Column 0
    // gives (192, 128), column 2 gives (128, 192), column 4 gives (64, 128) and column 6 gives
    // (128, 64). Blue rises by 32 per row, so row 1 has blue 48.
    return {128 + side * (64 - 32 * k), 128 + side * 32 * (k < 2 ? k : 4 - k), 16 + 32 * row};
}

void writePng(const ImageBuffer& map, const std::string& path) {
    std::vector<uint8_t> bytes;
    // An ASSERT inside a void helper returns only from the helper. The failure is still recorded
    // against the running test.
    ASSERT_TRUE(pngCodec().encode(map.pixels, map.width, map.height, bytes).ok());
    test::writeBytes(path, bytes);
}

// A BMP header that states a picture 65536 pixels wide, one high.
std::vector<uint8_t> hugeBmpHeader() {
    // Only the 54-byte header is written, with no pixel data. The declared size alone must get the
    // file refused, with "image too large (65536 x 1)".
    std::vector<uint8_t> bytes(54, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int b = 0; b < 4; ++b) {
            bytes[at + size_t(b)] = static_cast<uint8_t>(v >> (8 * b));
        }
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    // These are the standard BMP header fields. The file size is at 2, the pixel offset at 10, the
    // 40-byte info header size at 14, the width at 18 and the height at 22. The plane count is at
    // byte 26 and the bits per pixel at byte 28.
    put32(2, 54 + 65536 * 3);
    put32(10, 54);
    put32(14, 40);
    put32(18, 65536);
    put32(22, 1);
    bytes[26] = 1;
    bytes[28] = 24;
    return bytes;
}

std::string firstLine(const std::string& text) {
    // When there is no newline, find returns npos, so the whole text is returned.
    return text.substr(0, text.find('\n'));
}

class CheckCommand : public testing::Test {
protected:
    // Every test gets a fresh TempDir, and these four maps are written into it before the test
    // runs.
    void SetUp() override {
        writePng(good, dir.file("good.png"));
        writePng(badPole, dir.file("pole.png"));
        writePng(flat, dir.file("flat.png"));
        test::writeBytes(dir.file("huge.bmp"), hugeBmpHeader());
    }
    test::ProcessResult check(std::vector<std::string> args) {
        // Each run puts --check ahead of the test's own arguments.
        args.insert(args.begin(), "--check");
        return runProcess(kProgram, args, {"DISPLAY", "WAYLAND_DISPLAY"});
    }

    test::TempDir dir;
    ImageBuffer good = sculptMap(8, 8, goodSphere);
    // In badPole, only pixel (1, 7) moves, from blue 240 to 176. This makes row 7, reported as the
    // top pole, stop being a single point. The gap of 64 is reported as 0.2500, which is 64 / 256.
    ImageBuffer badPole = sculptMap(8, 8, [](int32_t c, int32_t r) {
        return r == 7 && c == 1 ? Rgb{128, 128, 176} : goodSphere(c, r);
    });
    // Every pixel has the same colour, so the surface has no area and the map is unusable.
    ImageBuffer flat = sculptMap(4, 4, [](int32_t, int32_t) { return Rgb{90, 90, 90}; });
};

TEST_F(CheckCommand, ExitStatusAndVerdictLineSumUpEachMap) {
    const std::string missing = dir.file("missing.png");
    struct Case {
        std::vector<std::string> files;
        int status;
        std::string firstLine;
    };
    // A missing file fails with a status of 2 and no output on stderr. With good.png and pole.png
    // together, the status is the worst of the two, 1. The first line still belongs to the first
    // file.
    const Case cases[] = {
        {{dir.file("good.png")}, 0, dir.file("good.png") + ": ok"},
        {{dir.file("pole.png")},
         1,
         dir.file("pole.png") + ": warnings: top pole is not a point: 0.2500 at column 1"},
        {{dir.file("flat.png")},
         2,
         dir.file("flat.png") + ": unusable: surface area 0.0000 at level 33: a flat or empty "
                                "shape, which platforms replace"},
        {{missing}, 2, missing + ": unreadable: " + missing + " was not found."},
        {{dir.file("good.png"), dir.file("pole.png")}, 1, dir.file("good.png") + ": ok"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.files.back());
        const auto run = check(c.files);
        // Both output streams are attached so that a failure shows the whole report.
        EXPECT_EQ(run.exitCode, c.status) << run.out << run.err;
        EXPECT_EQ(firstLine(run.out), c.firstLine);
        EXPECT_EQ(run.err, "");
    }
}

TEST_F(CheckCommand, ReportsEveryMapOfAFolderIncludingTheOnesItCannotRead) {
    const auto run = check({dir.path().string()});
    EXPECT_EQ(run.exitCode, 2);
    // A verdict line for each file, in name order, and the summary last.
    std::vector<std::string> verdicts;
    // The output is split at each newline. Lines that begin with a space are detail lines under a
    // verdict, so they are skipped.
    for (size_t at = 0, end = 0; at < run.out.size(); at = end + 1) {
        end = run.out.find('\n', at);
        if (run.out[at] != ' ') {
            verdicts.push_back(run.out.substr(at, end - at));
        }
    }
    const std::string d = dir.path().string() + "/";
    // Verdict lines appear in file-name order, and the count summary comes last. huge.bmp counts
    // as unreadable and pushes the exit status to 2.
    const std::string expected[] = {
        d + "flat.png: unusable: ", d + "good.png: ok",
        d + "huge.bmp: unreadable: " + d + "huge.bmp: image too large (65536 x 1)",
        d + "pole.png: warnings: ", "4 maps: 1 ok, 1 with warnings, 1 unusable, 1 unreadable"};
    ASSERT_EQ(verdicts.size(), std::size(expected)) << run.out;
    for (size_t k = 0; k < verdicts.size(); ++k) {
        // Only a prefix is compared, because the verdict lines for flat.png and pole.png continue
        // with their reasons.
        EXPECT_EQ(verdicts[k].rfind(expected[k], 0), 0u) << verdicts[k];
    }
}

TEST_F(CheckCommand, JsonCarriesTheFiguresOfTheCheck) {
    // --stitch cylinder follows good.png and so applies only to it. pole.png keeps the default
    // sphere.
    const auto run =
        check({"--json", dir.file("pole.png"), dir.file("good.png"), "--stitch", "cylinder"});
    ASSERT_EQ(run.exitCode, 1) << run.err;
    QJsonParseError error;
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromStdString(run.out), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << run.out;
    const QJsonArray maps = document.object()["maps"].toArray();
    ASSERT_EQ(maps.size(), 2);
    EXPECT_EQ(document.object()["exitStatus"].toInt(), 1);

    // The maps appear in argument order. Each one is checked again in-process with checkSculptMap,
    // and the JSON must match that result field by field.
    const std::pair<const ImageBuffer*, StitchType> expected[] = {{&badPole, StitchType::Sphere},
                                                                  {&good, StitchType::Cylinder}};
    for (qsizetype m = 0; m < 2; ++m) {
        const QJsonObject map = maps[m].toObject();
        const SculptCheck truth = checkSculptMap(*expected[m].first, expected[m].second);
        SCOPED_TRACE(map["file"].toString().toStdString());
        EXPECT_EQ(map["verdict"].toString().toStdString(), verdictName(truth.verdict));
        EXPECT_EQ(map["stitch"].toString().toStdString(), stitchTypeName(truth.type));
        EXPECT_EQ(map["reasons"].toArray().size(), qsizetype(truth.reasons.size()));
        const QJsonArray levels = map["levels"].toArray();
        // Three levels are expected per map, and they must match truth.levels in the same order.
        ASSERT_EQ(levels.size(), 3);
        for (qsizetype k = 0; k < 3; ++k) {
            const QJsonObject level = levels[k].toObject();
            const LevelCheck& t = truth.levels[size_t(k)];
            EXPECT_EQ(level["level"].toInt(), t.level);
            EXPECT_EQ(level["distinctPixels"].toInteger(), t.distinctPixels);
            EXPECT_EQ(level["columns"].toArray().size(), qsizetype(t.columns.size()));
            EXPECT_DOUBLE_EQ(level["skippedDetail"].toDouble(), t.skippedDetail);
            EXPECT_DOUBLE_EQ(level["area"].toDouble(), t.area);
            EXPECT_EQ(level["degenerateTriangles"].toInteger(), t.degenerateTriangles);
            EXPECT_EQ(level["poleTriangles"].toInteger(), t.poleTriangles);
            // boxMax is compared as a float, since it has float precision, unlike area and
            // skippedDetail.
            EXPECT_FLOAT_EQ(float(level["boxMax"].toArray()[2].toDouble()), t.boxMax.z);
        }
        const QJsonArray gaps = map["gaps"].toArray();
        ASSERT_EQ(gaps.size(), qsizetype(truth.gaps.size()));
        for (qsizetype g = 0; g < gaps.size(); ++g) {
            const QJsonObject gap = gaps[g].toObject();
            EXPECT_EQ(gap["kind"].toString().toStdString(),
                      gapKindName(truth.gaps[size_t(g)].kind));
            EXPECT_DOUBLE_EQ(gap["distance"].toDouble(), truth.gaps[size_t(g)].distance);
            EXPECT_EQ(gap["at"].toInteger(), truth.gaps[size_t(g)].at);
        }
    }
}

TEST_F(CheckCommand, SamplePictureMarksExactlyTheSampledPixels) {
    // 12 x 10: not a power of two either way, so the levels sample unevenly.
    const ImageBuffer map = sculptMap(12, 10, [](int32_t c, int32_t r) {
        // Each pixel of this map gets its own colour, so a marked cell can be told apart from its
        // neighbours.
        return Rgb{20 + 10 * c, 20 + 12 * r, 60 + 5 * (c + r)};
    });
    const std::string input = dir.file("uneven.png");
    writePng(map, input);
    const std::string out = dir.file("sample.png");
    const auto run = check({"--sample-map", out, input});
    // This map yields warnings, so the run exits with status 1.
    ASSERT_EQ(run.exitCode, 1) << run.out << run.err;

    DecodedImage picture;
    ASSERT_TRUE(pngCodec().decode(test::fileBytes(out), {}, picture).ok());
    // Each map pixel becomes a 32 x 32 cell in the sample picture.
    ASSERT_EQ(picture.width, 12 * 32);
    ASSERT_EQ(picture.height, 10 * 32);
    auto at = [&](int64_t x, int64_t y) { return picture.pixels[size_t(y * picture.width + x)]; };
    // For each level, a mark of that level's colour, shifted right of the cell centre by that
    // level's half side, must appear exactly at the pixels listed in sampleGridIndices.
    for (size_t k = 0; k < 3; ++k) {
        const std::vector<int32_t> table = sampleGridIndices(kLevels[k], 12, 10);
        const int32_t offset = kLevelMarkHalfSides[k];
        for (int32_t index = 0; index < 12 * 10; ++index) {
            const bool sampled = std::find(table.begin(), table.end(), index) != table.end();
            // Pixel index 65 lies at column 5 and row 5, so its cell centre is (176, 176).
            const int64_t cx = (index % 12) * 32 + 16;
            const int64_t cy = (index / 12) * 32 + 16;
            EXPECT_EQ(at(cx + offset, cy) == kLevelMarkColours[k], sampled)
                << "level " << kLevels[k] << " pixel " << index;
        }
    }
    // Seam columns and pole rows outlined; a cell of neither keeps its colour
    // at its corner.
    EXPECT_EQ(at(0, 5 * 32 + 16), kSeamOutlineColour);
    // x = 383 is the right edge of column 11. Seams are outlined on both outer columns, and poles
    // on the top row and bottom row.
    EXPECT_EQ(at(11 * 32 + 31, 5 * 32 + 16), kSeamOutlineColour);
    EXPECT_EQ(at(5 * 32 + 16, 0), kPoleOutlineColour);
    EXPECT_EQ(at(5 * 32 + 16, 9 * 32 + 31), kPoleOutlineColour);
    // Corner (160, 160) of cell (5, 5) holds map pixel 65 unchanged.
    EXPECT_EQ(at(5 * 32, 5 * 32), map.pixels[5 * 12 + 5]);
}

TEST(CheckCommandLine, RefusesOptionsThatDoNotGoWithTheCheck) {
    // The refused cases are --check with no file, --json without --check, --output together with
    // --check, a sample map that is not a .png, and an unknown stitch.
    const std::vector<std::string> wrong[] = {
        {"--check"},
        {"--json", "map.png"},
        {"--check", "map.png", "--output", "out.png"},
        {"--check", "map.png", "--sample-map", "out.txt"},
        {"--check", "map.png", "--stitch", "cube"},
    };
    for (const auto& args : wrong) {
        const auto run = runProcess(kProgram, args, {"DISPLAY", "WAYLAND_DISPLAY"});
        // Each refusal exits with status 2, writes a message with the program prefix to stderr and
        // writes nothing to stdout.
        EXPECT_EQ(run.exitCode, 2) << args.back();
        EXPECT_NE(run.err.find("kestrelview: "), std::string::npos) << args.back();
        EXPECT_EQ(run.out, "");
    }
}

}  // namespace
}  // namespace kestrel
