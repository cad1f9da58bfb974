/*
 * Turns the argument list into CliOptions in one left-to-right pass. Bare words, and every
 * argument after "--", become inputs; flags set booleans; valued options are read as "--name
 * VALUE" or "--name=VALUE" and checked as they arrive. --texture and --stitch change the most
 * recent input, so where they stand matters. Rules that join several options are checked only
 * after the pass: --watch needs a file output, and checkOptionsFit keeps --check apart from a
 * scene. helpText and versionText only return fixed text.
 */
#include "viewer/shell/command_line.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace kestrel {
namespace {

// The lambda takes unsigned char because passing a negative char value to std::tolower is
// undefined; bytes above 127 would arrive negative on platforms where char is signed.
std::string lowerAscii(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The size test comes first because text.size() - suffix.size() would wrap around to a huge value
// for a shorter text. With "a.png" and "png", the comparison starts at index 2 and covers 3
// characters.
bool endsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The whole string must be a number. ptr == end rejects trailing text such as "33x". from_chars
// rejects a leading '+' or a space, and fails on an empty string or on a value outside int32_t. A
// leading '-' parses, so "-5" is accepted here.
bool parseInt(const std::string& text, int32_t& value) {
    const char* end = text.data() + text.size();
    auto result = std::from_chars(text.data(), end, value);
    return result.ec == std::errc() && result.ptr == end;
}

// The text is split at the first 'x' or 'X': "800x600" gives 800 and 600. "x600" fails because the
// empty width does not parse, and "800x600x2" fails because "600x2" has trailing text. width and
// height may already be written when false comes back; "10x0" leaves width 10 and height 0.
bool parseSize(const std::string& text, int32_t& width, int32_t& height) {
    const auto x = text.find_first_of("xX");
    return x != std::string::npos && parseInt(text.substr(0, x), width) &&
           parseInt(text.substr(x + 1), height) && width >= 1 && height >= 1 &&
           width <= kMaxOutputSide && height <= kMaxOutputSide;
}

// The picture formats --output writes, chosen like the image encoder does:
// by the last three characters of the name.
bool isPictureName(const std::string& path) {
    // Only the ending counts and no dot is needed, so "Scan.PNG" passes after lower-casing.
    const std::string lower = lowerAscii(path);
    return endsWith(lower, "png") || endsWith(lower, "bmp") || endsWith(lower, "jpg") ||
           endsWith(lower, "tga");
}

// --check stands alone: it reads maps and writes a report, no scene.
bool checkOptionsFit(const CliOptions& options, std::string& error) {
    // The two check-only options are parsed on their own anywhere on the line, so their dependence
    // on --check is enforced here.
    if (!options.check) {
        if (options.json || !options.sampleMapPath.empty()) {
            error = "--json and --sample-map go with --check";
            return false;
        }
        return true;
    }
    // headless() is true for any of --output, --export-obj or --save-project.
    if (options.headless()) {
        error = "--check writes no picture, OBJ file or project";
        return false;
    }
    if (options.inputs.empty()) {
        error = "--check needs at least one FILE";
        return false;
    }
    // Each input is scanned because --texture is stored on its input, not in a top-level field.
    for (const CliInput& input : options.inputs) {
        if (!input.texture.empty()) {
            error = "--check looks at sculpt maps only; --texture does not go with it";
            return false;
        }
    }
    return true;
}

}  // namespace

// Fields are only assigned, never cleared, so a repeated option keeps its last value: "--size
// 10x10 --size 20x20" gives 20x20.
bool parseCommandLine(const std::vector<std::string>& args, CliOptions& options,
                      std::string& error) {
    // After "--", every argument is an input, even "-x" or "--help".
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        // A lone "-" and the empty string become inputs because of the size test. ".krv" is
        // matched in any case, so "Scene.KRV" is a project. The braced list fills path, isProject,
        // texture, stitch and stitchGiven in that order.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            options.inputs.push_back({arg, endsWith(lowerAscii(arg), ".krv"), {}, {}, false});
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            continue;
        }
        if (arg == "--version") {
            options.version = true;
            continue;
        }
        if (arg == "--check" || arg == "--json") {
            (arg == "--check" ? options.check : options.json) = true;
            continue;
        }
        if (arg == "--no-follow") {
            options.noFollow = true;
            continue;
        }
        if (arg == "--watch") {
            options.watch = true;
            continue;
        }
        // --name VALUE or --name=VALUE
        std::string value;
        bool hasValue = false;
        // "--size=800x600" gives the name "--size" and the value "800x600". arg is cut so the name
        // tests below see only the name, while error messages quote args[i] whole. Because of
        // this, "--check=1" becomes "--check", which takes no value, and fails as "unknown option
        // '--check=1'".
        if (auto eq = arg.find('='); eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg.resize(eq);
            hasValue = true;
        }
        const bool takesValue = arg == "--output" || arg == "--export-obj" ||
                                arg == "--save-project" || arg == "--size" || arg == "--level" ||
                                arg == "--texture" || arg == "--stitch" || arg == "--sample-map" ||
                                arg == "--light";
        if (!takesValue) {
            error = "unknown option '" + args[i] + "'";
            return false;
        }
        if (!hasValue) {
            // The next argument is taken as the value even when it starts with '-': "--export-obj
            // --watch" makes "--watch" the OBJ path. The ++i skips that argument so it is not read
            // again as an option.
            if (i + 1 >= args.size()) {
                error = "option '" + arg + "' needs a value";
                return false;
            }
            value = args[++i];
        }
        // This catches both "--output=" and an empty next argument.
        if (value.empty()) {
            error = "option '" + arg + "' needs a value";
            return false;
        }
        if (arg == "--output") {
            if (!isPictureName(value)) {
                error = "--output: '" + value + "' does not end in .png, .bmp, .jpg or .tga";
                return false;
            }
            options.outputPath = value;
        } else if (arg == "--export-obj") {
            options.objPath = value;
        } else if (arg == "--save-project") {
            options.projectPath = value;
        } else if (arg == "--size") {
            if (!parseSize(value, options.width, options.height)) {
                error = "--size: '" + value + "' is not WIDTHxHEIGHT with sides from 1 to " +
                        std::to_string(kMaxOutputSide);
                return false;
            }
        } else if (arg == "--level") {
            // Only the three grid sizes are accepted. parseInt has already written options.level
            // when a value such as 12 is then rejected.
            if (!parseInt(value, options.level) ||
                (options.level != 33 && options.level != 17 && options.level != 9)) {
                error = "--level: '" + value + "' is not 33, 17 or 9";
                return false;
            }
        } else if (arg == "--sample-map") {
            if (!isPictureName(value)) {
                error = "--sample-map: '" + value + "' does not end in .png, .bmp, .jpg or .tga";
                return false;
            }
            options.sampleMapPath = value;
        } else if (arg == "--stitch") {
            // --stitch joins the last input. It fails when no input has come yet, when the last
            // input is a project, or when that input already has a --stitch: "a.png --stitch torus
            // --stitch plane" fails at the second.
            if (options.inputs.empty() || options.inputs.back().isProject ||
                options.inputs.back().stitchGiven) {
                error = "--stitch '" + value + "' must follow a sculpt image, once";
                return false;
            }
            const auto stitch = parseStitchOptions(value);
            if (!stitch) {
                error = "--stitch: '" + value +
                        "' is not sphere, torus, cylinder or plane, optionally followed by "
                        ",mirror and/or ,invert";
                return false;
            }
            options.inputs.back().stitch = *stitch;
            options.inputs.back().stitchGiven = true;
        } else if (arg == "--light") {
            // The result is assigned first so that the optional can be tested directly; an unknown
            // name leaves it empty.
            options.light = lightModeFromName(value);
            if (!options.light) {
                error = "--light: '" + value + "' is not studio or classic";
                return false;
            }
        } else {  // --texture
            // A non-empty texture marks a repeat, because empty values were already refused above.
            // Every other value-taking name was handled above, so this branch is reached only for
            // --texture.
            if (options.inputs.empty() || options.inputs.back().isProject ||
                !options.inputs.back().texture.empty()) {
                error = "--texture '" + value + "' must follow a sculpt image";
                return false;
            }
            options.inputs.back().texture = value;
        }
    }
    // This is checked after the loop because --watch may come before or after its outputs.
    if (options.watch && options.outputPath.empty() && options.objPath.empty()) {
        error = "--watch needs --output or --export-obj";
        return false;
    }
    // The final answer comes from checkOptionsFit; help and version set earlier do not skip it.
    return checkOptionsFit(options, error);
}

// The defaults this text states (800x600, level 33, the classic light for pictures) must be kept
// in step by hand with kDefaultOutputWidth/Height, the level default and the value_or(Classic) in
// headless output.
std::string helpText() {
    return "Usage: kestrelview [OPTION]... [INPUT [--texture TEX] [--stitch TYPE]]...\n"
           "Show sculpt maps (images whose red, green and blue give a shape's X, Y and Z)\n"
           "as meshes. Inputs are sculpt images (TGA, JPEG, BMP, PNG) and Kestrel projects\n"
           "(.krv), read in order into one scene as if opened one by one in the viewer;\n"
           "the last sculpt mesh ends up selected. Without an output option the viewer\n"
           "window opens with that scene.\n"
           "\n"
           "  --output FILE        render the scene with the default camera into FILE\n"
           "                       (.png; also .bmp, .jpg, .tga); needs no display\n"
           "  --size WxH           size of the --output picture (default 800x600)\n"
           "  --export-obj FILE    write the sculpt meshes as Wavefront OBJ, with their\n"
           "                       materials in FILE's name ending in .mtl\n"
           "  --save-project FILE  write the scene as a project file (.krv)\n"
           "  --level N            vertices per side of the sculpt meshes: 33 (default),\n"
           "                       17 or 9\n"
           "  --texture TEX        after a sculpt image: the texture of its mesh\n"
           "  --stitch TYPE[,mirror][,invert]\n"
           "                       after a sculpt image: how its mesh closes the map:\n"
           "                       sphere (default; poles gathered, sides joined),\n"
           "                       torus (sides and top and bottom joined), cylinder\n"
           "                       (sides joined) or plane (nothing joined); mirror\n"
           "                       negates X, invert turns the surface inside out\n"
           "  --check FILE...      report on each sculpt map (a folder: each image in it)\n"
           "                       instead of showing it; see Checking below\n"
           "  --json               with --check: the report as JSON\n"
           "  --sample-map OUT     with --check: a picture of the sampled pixels (.png,\n"
           "                       .bmp, .jpg, .tga); with several maps each one's name\n"
           "                       goes before OUT's extension (OUT-NAME.png)\n"
           "  --light MODE         classic (the light at the origin; the default for\n"
           "                       pictures) or studio (a light at the eye, both sides\n"
           "                       lit); the viewer keeps its own choice in its settings\n"
           "                       and this overrides it for the run only\n"
           "  --no-follow          the viewer does not reload the input files as they\n"
           "                       are saved (for this run only; the setting stays)\n"
           "  --watch              with --output or --export-obj: keep running and\n"
           "                       write the outputs again each time an input file\n"
           "                       changes, until interrupted (SIGINT, SIGTERM)\n"
           "  --help               show this help and exit\n"
           "  --version            show the version and exit\n"
           "\n"
           "Output files are written only when every input has been read, each replacing\n"
           "any earlier file at once. Exit status: 0 on success, 1 when an input or output\n"
           "file fails (one line on stderr names it), 2 for a wrong command line.\n"
           "\n"
           "Environment (the viewer window's link with the DRAP sculpt editor):\n"
           "  KESTREL_SECTION_NAME  the shared memory name (default /KRV_APP.<uid>)\n"
           "  KESTREL_MSG_DIR       the message directory (default\n"
           "                        $XDG_RUNTIME_DIR/kestrel-msg or /tmp/kestrel-msg-<uid>)\n"
           "A second viewer, or a test, sets both to keep clear of a running viewer.\n"
           "\n"
           "Checking (--check; needs no display): for each map a verdict line, then its\n"
           "size, and for each level (33, 17, 9) the distinct pixels, columns and rows the\n"
           "grid samples, where the grid spreads unevenly over a side, the skipped detail\n"
           "(the farthest any pixel lies from the surface the level draws at its place;\n"
           "over 4/256 the level loses features), the bounding box, the surface area and\n"
           "the zero-area triangles (a sphere's pole triangles, zero-area by\n"
           "construction, counted apart); then the 3D gaps where pixels meet at a seam\n"
           "(column 0 and the last column; for a torus also the bottom and top rows) or\n"
           "gather at a sphere's pole (the bottom or top row against the pole pixel);\n"
           "over 2/256 a seam is open, a pole not a point. Positions are channel / 256\n"
           "- 0.5. Verdicts: unusable when the area at level 33 is below 0.0001 (flat or\n"
           "empty); warnings for an uneven grid, an open seam or pole, zero-area\n"
           "triangles or lost features at level 33, or an almost-zero area at a lower\n"
           "level; else ok. Exit status: 0 all ok, 1 warnings, 2 any map unusable or\n"
           "unreadable (or a wrong command line).\n";
}

// KESTREL_VERSION is appended to a std::string, so it must be a character string.
std::string versionText() {
    return std::string("kestrelview ") + KESTREL_VERSION + "\n";
}

}  // namespace kestrel
