/*
 * Turns checked maps into output: a text report per map, a one-line summary, one JSON document for
 * all maps, and the exit status. Text and JSON carry the same SculptCheck, LevelCheck and Gap
 * fields. A map with an error shows only its path and that error, reported as unreadable. Text
 * rounds numbers to four decimals, while JSON receives the full doubles.
 */
#include "viewer/shell/check_report.h"

#include <algorithm>
#include <cstdio>

#include "shared/json_writer.h"

namespace kestrel {
namespace {

std::string fixed(double value) {
    char text[32];
    // With four decimals, 0.015625 prints as "0.0156".
    std::snprintf(text, sizeof text, "%.4f", value);
    return text;
}

// Space-separated, and empty for an empty list: {0, 16, 32} gives "0 16 32".
std::string numbers(const std::vector<int64_t>& values) {
    std::string text;
    for (int64_t v : values) {
        text += (text.empty() ? "" : " ") + std::to_string(v);
    }
    return text;
}

std::string point(Vec3 v) {
    return "(" + fixed(v.x) + ", " + fixed(v.y) + ", " + fixed(v.z) + ")";
}

std::string sideText(const char* name, int32_t side, bool powerOfTwo) {
    return std::string(name) + " " + std::to_string(side) +
           (powerOfTwo ? " (a power of two)" : " (not a power of two)");
}

std::string spacingText(const char* lines, const AxisSpacing& spacing) {
    // Even spacing adds no line. Otherwise the reading follows perPixel: "rows uneven: 2 grid
    // lines on rows 3 5, 1 on others", or "columns uneven: steps of 1 and 2 pixels, 2 from columns
    // 7".
    if (spacing.even) {
        return "";
    }
    if (spacing.perPixel) {
        return std::string("    ") + lines + " uneven: " + std::to_string(spacing.most) +
               " grid lines on " + lines + " " + numbers(spacing.at) + ", " +
               std::to_string(spacing.fewest) + " on others\n";
    }
    return std::string("    ") + lines + " uneven: steps of " + std::to_string(spacing.fewest) +
           " and " + std::to_string(spacing.most) + " pixels, " + std::to_string(spacing.most) +
           " from " + lines + " " + numbers(spacing.at) + "\n";
}

std::string levelText(const LevelCheck& level) {
    std::string text = "  level " + std::to_string(level.level) + ": " +
                       std::to_string(level.distinctPixels) + " pixels from " +
                       std::to_string(level.columns.size()) + " columns and " +
                       std::to_string(level.rows.size()) + " rows\n";
    text += "    columns " + numbers(level.columns) + "\n";
    text += "    rows " + numbers(level.rows) + "\n";
    text += spacingText("columns", level.columnSpacing);
    text += spacingText("rows", level.rowSpacing);
    text += "    skipped detail " + fixed(level.skippedDetail) + " at column " +
            std::to_string(level.skippedColumn) + ", row " + std::to_string(level.skippedRow) +
            (level.losesFeatures ? " (loses features)\n" : "\n");
    text += "    box " + point(level.boxMin) + " to " + point(level.boxMax) + ", area " +
            fixed(level.area) + (level.nearZeroArea ? " (almost zero)" : "") + "\n";
    // The zero-area line gets its newline only at the return, so the pole-triangle note stays on
    // the same line.
    text += "    zero-area triangles " + std::to_string(level.degenerateTriangles);
    if (level.poleTriangles > 0) {
        text += " (besides " + std::to_string(level.poleTriangles) + " pole triangles)";
    }
    return text + "\n";
}

std::string verdictLine(const CheckedMap& map) {
    // An error outranks any verdict, matching checkExitStatus and the summary.
    if (!map.error.empty()) {
        return map.path + ": unreadable: " + map.error + "\n";
    }
    std::string text = map.path + ": " + std::string(verdictName(map.check.verdict));
    // The first reason follows ": " and the rest follow "; ", giving "PATH: VERDICT: first;
    // second".
    for (size_t k = 0; k < map.check.reasons.size(); ++k) {
        text += (k == 0 ? ": " : "; ") + map.check.reasons[k];
    }
    return text + "\n";
}

void writeSpacing(JsonWriter& json, const AxisSpacing& spacing) {
    // Every field is written whatever `even` says, so the object keeps one fixed shape.
    json.beginObject();
    json.key("even").value(spacing.even);
    json.key("perPixel").value(spacing.perPixel);
    json.key("fewest").value(spacing.fewest);
    json.key("most").value(spacing.most);
    json.key("at").beginArray();
    for (int64_t v : spacing.at) {
        json.value(v);
    }
    json.endArray();
    json.endObject();
}

void writeNumbers(JsonWriter& json, const std::vector<int64_t>& values) {
    json.beginArray();
    for (int64_t v : values) {
        json.value(v);
    }
    json.endArray();
}

void writePoint(JsonWriter& json, Vec3 v) {
    json.beginArray();
    // Each component is read as float and written as a double.
    for (float c : {v.x, v.y, v.z}) {
        json.value(double{c});
    }
    json.endArray();
}

void writeLevel(JsonWriter& json, const LevelCheck& level) {
    json.beginObject();
    json.key("level").value(level.level);
    json.key("distinctPixels").value(level.distinctPixels);
    json.key("columns");
    writeNumbers(json, level.columns);
    json.key("rows");
    writeNumbers(json, level.rows);
    json.key("columnSpacing");
    writeSpacing(json, level.columnSpacing);
    json.key("rowSpacing");
    writeSpacing(json, level.rowSpacing);
    json.key("skippedDetail").value(level.skippedDetail);
    json.key("skippedColumn").value(level.skippedColumn);
    json.key("skippedRow").value(level.skippedRow);
    json.key("losesFeatures").value(level.losesFeatures);
    json.key("boxMin");
    writePoint(json, level.boxMin);
    json.key("boxMax");
    writePoint(json, level.boxMax);
    json.key("area").value(level.area);
    json.key("nearZeroArea").value(level.nearZeroArea);
    json.key("degenerateTriangles").value(level.degenerateTriangles);
    json.key("poleTriangles").value(level.poleTriangles);
    json.endObject();
}

void writeMap(JsonWriter& json, const CheckedMap& map) {
    json.beginObject();
    json.key("file").value(map.path);
    // An unreadable map gets "unreadable" and its error as the only reason, with no width, levels
    // or gaps, so a reader must check the verdict before reading the other keys.
    if (!map.error.empty()) {
        json.key("verdict").value("unreadable");
        json.key("reasons").beginArray();
        json.value(map.error);
        json.endArray();
        json.endObject();
        return;
    }
    const SculptCheck& check = map.check;
    json.key("verdict").value(verdictName(check.verdict));
    json.key("reasons").beginArray();
    for (const std::string& reason : check.reasons) {
        json.value(reason);
    }
    json.endArray();
    json.key("width").value(check.width);
    json.key("height").value(check.height);
    json.key("widthPowerOfTwo").value(check.widthPowerOfTwo);
    json.key("heightPowerOfTwo").value(check.heightPowerOfTwo);
    json.key("stitch").value(stitchTypeName(check.type));
    json.key("levels").beginArray();
    for (const LevelCheck& level : check.levels) {
        writeLevel(json, level);
    }
    json.endArray();
    json.key("gaps").beginArray();
    for (const Gap& gap : check.gaps) {
        json.beginObject();
        json.key("kind").value(gapKindName(gap.kind));
        json.key("distance").value(gap.distance);
        json.key("neighbourStep").value(gap.neighbourStep);
        json.key("at").value(gap.at);
        // open() is worked out here, so the JSON states the same open or closed as the text
        // report.
        json.key("open").value(gap.open());
        json.endObject();
    }
    json.endArray();
    if (!map.picturePath.empty()) {
        json.key("samplePicture").value(map.picturePath);
    }
    json.endObject();
}

}  // namespace

int checkExitStatus(const std::vector<CheckedMap>& maps) {
    // An empty list gives kCheckAllOk. std::max lets the worst map decide, so the constants'
    // numeric order must be their order of severity.
    int status = kCheckAllOk;
    for (const CheckedMap& map : maps) {
        // An unreadable map counts as unusable.
        const int one = !map.error.empty() || map.check.verdict == Verdict::Unusable
                            ? kCheckUnusable
                        : map.check.verdict == Verdict::Warnings ? kCheckWarnings
                                                                 : kCheckAllOk;
        status = std::max(status, one);
    }
    return status;
}

std::string checkReportText(const CheckedMap& map) {
    std::string text = verdictLine(map);
    if (!map.error.empty()) {
        return text;
    }
    const SculptCheck& check = map.check;
    text += "  " + std::to_string(check.width) + " x " + std::to_string(check.height) + ", " +
            std::string(stitchTypeName(check.type)) + " stitching; " +
            sideText("width", check.width, check.widthPowerOfTwo) + ", " +
            sideText("height", check.height, check.heightPowerOfTwo) + "\n";
    for (const LevelCheck& level : check.levels) {
        text += levelText(level);
    }
    for (const Gap& gap : check.gaps) {
        // A pole's neighbourStep is always 0, so pole lines leave out the neighbour distance.
        const bool pole = gap.kind == GapKind::BottomPole || gap.kind == GapKind::TopPole;
        text += "  " + std::string(gapKindName(gap.kind)) + ": gap " + fixed(gap.distance) +
                (gap.kind == GapKind::LeftRightSeam ? " at row " : " at column ") +
                std::to_string(gap.at) +
                (pole ? "" : ", neighbours up to " + fixed(gap.neighbourStep) + " apart") +
                (gap.open() ? " (open)\n" : " (closed)\n");
    }
    if (!map.picturePath.empty()) {
        text += "  sample picture " + map.picturePath + "\n";
    }
    return text;
}

std::string checkSummaryText(const std::vector<CheckedMap>& maps) {
    // The error is tested first, so an unreadable map is never also counted under its verdict.
    int ok = 0, warnings = 0, unusable = 0, unreadable = 0;
    for (const CheckedMap& map : maps) {
        if (!map.error.empty()) {
            ++unreadable;
        } else if (map.check.verdict == Verdict::Ok) {
            ++ok;
        } else if (map.check.verdict == Verdict::Warnings) {
            ++warnings;
        } else {
            ++unusable;
        }
    }
    // "1 map" is singular; every other count, 0 included, reads "maps".
    return std::to_string(maps.size()) + (maps.size() == 1 ? " map: " : " maps: ") +
           std::to_string(ok) + " ok, " + std::to_string(warnings) + " with warnings, " +
           std::to_string(unusable) + " unusable, " + std::to_string(unreadable) + " unreadable\n";
}

std::string checkReportJson(const std::vector<CheckedMap>& maps) {
    JsonWriter json;
    json.beginObject();
    json.key("maps").beginArray();
    for (const CheckedMap& map : maps) {
        writeMap(json, map);
    }
    json.endArray();
    // The exit status is repeated in the document so that a reader of the JSON alone sees it; the
    // trailing newline ends the output.
    json.key("exitStatus").value(checkExitStatus(maps));
    json.endObject();
    return json.text() + "\n";
}

}  // namespace kestrel
