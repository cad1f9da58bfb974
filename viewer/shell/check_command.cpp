/*
 * Runs the command-line check. runCheck expands folders into their image files and, when asked,
 * picks one sample picture path per input. For each input, checkMapFile decodes the image, runs
 * checkSculptMap and may write the picture. Text output prints each map's report as soon as it is
 * checked, then a summary; JSON output prints one document after all maps. The exit status is the
 * worst over all maps.
 */
#include "viewer/shell/check_command.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <system_error>

#include "shared/file_io.h"
#include "viewer/imaging/codecs/image_codec.h"
#include "viewer/imaging/file_extension.h"
#include "viewer/imaging/image_buffer.h"
#include "viewer/scene/sculpt_sample_picture.h"

namespace kestrel {
namespace {

namespace fs = std::filesystem;

bool isImageFileName(const fs::path& path) {
    // Matching ignores case, so "BALL.PNG" and "ball.Jpeg" both count.
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".png" || extension == ".bmp" || extension == ".jpg" ||
           extension == ".jpeg" || extension == ".tga";
}

bool writeSamplePicture(const ImageBuffer& image, const SculptCheck& check, const std::string& path,
                        std::string& error) {
    const SamplePicture picture = drawSamplePicture(image, check);
    if (picture.pixels.empty()) {
        error = path + ": the map has no pixels to draw";
        return false;
    }
    // The picture's format follows its own path's name, not the map's format.
    const ImageCodec* codec = codecForExtension(lastThreeLower(path));
    if (!codec) {
        error = path + ": no image format for this file name";
        return false;
    }
    std::vector<uint8_t> bytes;
    if (CodecStatus status = codec->encode(picture.pixels, picture.width, picture.height, bytes);
        !status.ok()) {
        error = path + ": " + status.reason;
        return false;
    }
    return writeFileAtomically(path, bytes, error);
}

}  // namespace

std::vector<CliInput> expandCheckInputs(const std::vector<CliInput>& inputs) {
    std::vector<CliInput> expanded;
    for (const CliInput& input : inputs) {
        // The error_code forms never throw: a missing path reads as not a folder and is passed on
        // for checkMapFile to report, and a folder that can't be listed yields no files.
        std::error_code failure;
        if (!fs::is_directory(input.path, failure)) {
            expanded.push_back(input);
            continue;
        }
        std::vector<std::string> files;
        // Only the folder's own entries are read, not its subfolders.
        for (const fs::directory_entry& entry : fs::directory_iterator(input.path, failure)) {
            if (entry.is_regular_file(failure) && isImageFileName(entry.path())) {
                files.push_back(entry.path().string());
            }
        }
        // Sorting the full path strings by byte value gives the same order on every run.
        std::sort(files.begin(), files.end());
        if (files.empty()) {
            expanded.push_back(input);
        }
        for (const std::string& file : files) {
            CliInput one = input;
            one.path = file;
            expanded.push_back(one);
        }
    }
    return expanded;
}

std::vector<std::string> samplePicturePaths(const std::string& out,
                                            const std::vector<CliInput>& inputs) {
    // With one input the given path is used unchanged.
    if (inputs.size() == 1) {
        return {out};
    }
    const fs::path target(out);
    std::vector<std::string> paths;
    std::set<std::string> taken;
    for (size_t k = 0; k < inputs.size(); ++k) {
        // With out "pics/s.png" and inputs "a/ball.tga" and "b/ball.tga", the first becomes
        // "pics/s-ball.png" and the second, finding that taken, becomes "pics/s-ball-2.png".
        const std::string stem =
            target.stem().string() + "-" + fs::path(inputs[k].path).stem().string();
        auto named = [&](const std::string& name) {
            return (target.parent_path() / (name + target.extension().string())).string();
        };
        std::string path = named(stem);
        if (taken.count(path)) {
            path = named(stem + "-" + std::to_string(k + 1));
        }
        taken.insert(path);
        paths.push_back(path);
    }
    return paths;
}

CheckedMap checkMapFile(const CliInput& input, const std::string& picturePath) {
    CheckedMap map;
    map.path = input.path;
    std::error_code failure;
    // Only a folder that expandCheckInputs kept because it held no images reaches here.
    if (fs::is_directory(input.path, failure)) {
        map.error = input.path + " is a folder without TGA, JPEG, BMP or PNG files.";
        return map;
    }
    DecodedImage decoded;
    if (!decodeImageFile(input.path, decoded, map.error)) {
        return map;
    }
    ImageBuffer image;
    image.width = decoded.width;
    image.height = decoded.height;
    image.pixels = std::move(decoded.pixels);
    map.check = checkSculptMap(image, input.stitch.type);
    // The picture is drawn after the check because it reads the check's levels and gaps. A failed
    // write fills map.error, so the map is then reported as unreadable although its check is
    // filled in.
    if (!picturePath.empty()) {
        if (!writeSamplePicture(image, map.check, picturePath, map.error)) {
            return map;
        }
        map.picturePath = picturePath;
    }
    return map;
}

int runCheck(const CliOptions& options) {
    const std::vector<CliInput> inputs = expandCheckInputs(options.inputs);
    std::vector<CheckedMap> maps;
    // There is one entry per input either way; an empty string means that input gets no picture.
    const std::vector<std::string> pictures =
        options.sampleMapPath.empty() ? std::vector<std::string>(inputs.size())
                                      : samplePicturePaths(options.sampleMapPath, inputs);
    for (size_t k = 0; k < inputs.size(); ++k) {
        maps.push_back(checkMapFile(inputs[k], pictures[k]));
        // The flush shows each report as soon as its map is done, before the slower maps that
        // follow.
        if (!options.json) {
            std::fputs(checkReportText(maps.back()).c_str(), stdout);
            std::fflush(stdout);
        }
    }
    std::fputs((options.json ? checkReportJson(maps) : checkSummaryText(maps)).c_str(), stdout);
    return checkExitStatus(maps);
}

}  // namespace kestrel
