/*
 * These tests cover parseCommandLine filling CliOptions. Inputs keep their command-line order, and
 * per-image options attach to the input before them. Options take either "--name value" or
 * "--name=value", and "--" ends option parsing. The tests also check the defaults, the follow,
 * watch and light switches, and a list of command lines that must each be refused with a
 * single-line error.
 */
#include "viewer/shell/command_line.h"

#include <gtest/gtest.h>

namespace kestrel {
namespace {

TEST(CommandLine, InputsKeepTheirOrderAndTextures) {
    CliOptions options;
    std::string error;
    ASSERT_TRUE(parseCommandLine(
        {"a.png", "--texture", "t.jpg", "--level=17", "Scene.KRV", "--output", "pic.PNG", "--size",
         "320x200", "b.tga", "--export-obj=m.obj", "--save-project", "s.krv", "--", "--odd.png"},
        options, error))
        << error;
    // Option values such as t.jpg, pic.PNG or s.krv are not inputs. This leaves four inputs:
    // a.png, Scene.KRV, b.png and --odd.png.
    ASSERT_EQ(options.inputs.size(), 4u);
    EXPECT_EQ(options.inputs[0].path, "a.png");
    EXPECT_EQ(options.inputs[0].texture, "t.jpg");
    // The upper-case .KRV still marks a project, so the extension is matched without regard to
    // case.
    EXPECT_TRUE(options.inputs[1].isProject);
    EXPECT_EQ(options.inputs[1].path, "Scene.KRV");
    EXPECT_FALSE(options.inputs[2].isProject);
    // After "--", a name that begins with dashes is taken as an input.
    EXPECT_EQ(options.inputs[3].path, "--odd.png");
    EXPECT_EQ(options.level, 17);
    EXPECT_EQ(options.width, 320);
    EXPECT_EQ(options.height, 200);
    EXPECT_EQ(options.outputPath, "pic.PNG");
    EXPECT_EQ(options.objPath, "m.obj");
    EXPECT_EQ(options.projectPath, "s.krv");
    // Giving an output, an OBJ export or a project save makes the run headless.
    EXPECT_TRUE(options.headless());
}

// With only an input, the viewer opens at 800 x 600 and level 33, with no light mode chosen.
TEST(CommandLine, DefaultsOpenTheViewer) {
    CliOptions options;
    std::string error;
    ASSERT_TRUE(parseCommandLine({"sphere.png"}, options, error));
    EXPECT_FALSE(options.headless());
    EXPECT_EQ(options.width, 800);
    EXPECT_EQ(options.height, 600);
    EXPECT_EQ(options.level, 33);
    EXPECT_FALSE(options.noFollow);
    EXPECT_FALSE(options.watch);
    EXPECT_FALSE(options.light.has_value());
}

// When --light is repeated, the later value wins. A run with no input at all is still accepted
// here. --watch is accepted together with --output or --export-obj.
TEST(CommandLine, FollowWatchAndLightChoices) {
    const struct {
        std::vector<std::string> args;
        bool noFollow;
        bool watch;
        std::optional<LightMode> light;
    } cases[] = {
        {{"--no-follow", "a.png"}, true, false, std::nullopt},
        {{"--light", "studio", "a.png"}, false, false, LightMode::Studio},
        {{"a.png", "--light=classic"}, false, false, LightMode::Classic},
        {{"--light", "classic", "--light", "studio"}, false, false, LightMode::Studio},
        {{"--watch", "--output", "p.png", "a.png"}, false, true, std::nullopt},
        {{"a.png", "--export-obj", "a.obj", "--watch", "--light", "studio"},
         false,
         true,
         LightMode::Studio},
    };
    for (const auto& c : cases) {
        CliOptions options;
        std::string error;
        // The first argument identifies the case in failure messages, since the cases have no
        // names.
        ASSERT_TRUE(parseCommandLine(c.args, options, error)) << c.args[0] << ": " << error;
        EXPECT_EQ(options.noFollow, c.noFollow) << c.args[0];
        EXPECT_EQ(options.watch, c.watch) << c.args[0];
        EXPECT_EQ(options.light, c.light) << c.args[0];
        // The choices are no inputs.
        for (const CliInput& input : options.inputs) {
            // rfind with position 0 tests only for a "--" prefix, so no option word has slipped
            // into the inputs.
            EXPECT_EQ(input.path.rfind("--", 0), std::string::npos) << input.path;
        }
    }
}

// --stitch and --texture attach to the nearest sculpt image before them, even when other options
// stand in between.
TEST(CommandLine, StitchingAppliesToTheSculptImageBeforeIt) {
    CliOptions options;
    std::string error;
    ASSERT_TRUE(parseCommandLine(
        {"a.png", "--stitch", "torus,invert", "b.png", "--texture", "t.png",
         "--stitch=plane,invert,mirror", "c.png", "p.krv", "d.png", "--stitch", "sphere"},
        options, error))
        << error;
    ASSERT_EQ(options.inputs.size(), 5u);
    struct Expected {
        StitchOptions stitch;
        bool given;
    };
    // From the two flagged cases, "torus,invert" gives false and true, while "plane,invert,mirror"
    // gives true and true. So the second member follows mirror, the third follows invert, and the
    // order of the flags in the text does not matter. p.krv and c.png get no stitch. For d.png,
    // "sphere" yields default-valued options that are still marked as given.
    const Expected expected[] = {
        {{StitchType::Torus, false, true}, true},
        {{StitchType::Plane, true, true}, true},
        {{}, false},
        {{}, false},
        {{}, true},
    };
    for (size_t k = 0; k < options.inputs.size(); ++k) {
        SCOPED_TRACE(options.inputs[k].path);
        EXPECT_EQ(options.inputs[k].stitch, expected[k].stitch);
        EXPECT_EQ(options.inputs[k].stitchGiven, expected[k].given);
    }
    EXPECT_EQ(options.inputs[1].texture, "t.png");
    // The help text must show the stitch syntax in exactly this form.
    EXPECT_NE(helpText().find("--stitch TYPE[,mirror][,invert]"), std::string::npos);
}

// The refusals include these cases. A level of 20 is refused, as is a level with trailing text.
// Sizes that are zero, negative, missing a part or too large are refused, and so are a .gif output
// and an option whose value is missing or empty. A texture or stitch is refused with no image
// before it, after a project, or when given twice. Unknown or capitalised stitch names, repeated
// flags and trailing commas are refused. So are unknown options, light names in the wrong case,
// --watch without an output or with only a project save, and a value given to a bare switch.
TEST(CommandLine, RefusesWhatItCannotDo) {
    const std::vector<std::vector<std::string>> cases = {
        {"--level", "20", "a.png"},
        {"--level", "33x", "a.png"},
        {"--size", "0x600"},
        {"--size", "800x"},
        {"--size", "9000x10"},
        {"--size", "-5x10"},
        {"--output", "picture.gif"},
        {"--output"},
        {"--output="},
        {"--texture", "t.png"},
        {"p.krv", "--texture", "t.png"},
        {"a.png", "--texture", "t.png", "--texture", "u.png"},
        {"--stitch", "torus", "a.png"},
        {"p.krv", "--stitch", "torus"},
        {"a.png", "--stitch", "torus", "--stitch", "plane"},
        {"a.png", "--stitch", "cube"},
        {"a.png", "--stitch", "Torus"},
        {"a.png", "--stitch", "torus,mirror,mirror"},
        {"a.png", "--stitch", "plane,"},
        {"a.png", "--stitch="},
        {"a.png", "--stitch"},
        {"--frobnicate"},
        {"--light", "bright", "a.png"},
        {"--light"},
        {"--light=Studio"},
        {"--watch", "a.png"},
        {"--watch", "--save-project", "p.krv", "a.png"},
        {"--no-follow=1"},
    };
    for (const auto& args : cases) {
        CliOptions options;
        std::string error;
        EXPECT_FALSE(parseCommandLine(args, options, error)) << args[0];
        EXPECT_FALSE(error.empty());
        // The error must be present and must fit on one line.
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

}  // namespace
}  // namespace kestrel
