// sculptgen: writes sculpt maps (and a texture) drawn from formulas, in any
// of the formats the viewer reads; the format follows the file's extension.
//   sculptgen DIR                     the example set of the repository
//   sculptgen SHAPE WIDTH HEIGHT FILE one picture

#include <cstdio>
#include <cstdlib>
#include <string>

#include "shared/file_io.h"
#include "tools/sculptgen/shapes.h"
#include "viewer/imaging/codecs/image_codec.h"
#include "viewer/imaging/file_extension.h"

namespace {

using kestrel::sculptgen::makeShape;

// One entry of the example set; the extension of `file` is what picks the format the picture is
// written in.
struct Example {
    const char* shape;
    int32_t width;
    int32_t height;
    const char* file;
};

// The set that "sculptgen DIR" writes: its extensions cover all four formats (png, tga, bmp, jpg),
// and besides square 64 x 64 maps it holds a 64 x 32 map, a single pixel and a 512 x 512 texture.
constexpr Example kExamples[] = {
    {"sphere", 64, 64, "sphere.png"},
    {"torus", 64, 64, "torus.tga"},
    {"cone", 64, 64, "cone.bmp"},
    {"mushroom", 64, 64, "mushroom.jpg"},
    {"egg", 64, 32, "egg_64x32.png"},
    {"sphere", 1, 1, "dot_1x1.png"},
    {"checker", 512, 512, "checker_512.png"},
};

// Builds the picture, chooses the codec from the path's extension by way of lastThreeLower,
// encodes and writes the file, reporting each failure on stderr and returning false; makeShape
// gives nothing for an unknown name or a size below 1.
bool write(const std::string& shape, int32_t width, int32_t height, const std::string& path) {
    auto picture = makeShape(shape, width, height);
    if (!picture) {
        std::fprintf(stderr, "sculptgen: unknown shape or size: %s %d x %d\n", shape.c_str(), width,
                     height);
        return false;
    }
    const kestrel::ImageCodec* codec = kestrel::codecForExtension(kestrel::lastThreeLower(path));
    if (!codec) {
        std::fprintf(stderr, "sculptgen: %s: use .png, .jpg, .bmp or .tga\n", path.c_str());
        return false;
    }
    std::vector<uint8_t> bytes;
    std::string error;
    if (kestrel::CodecStatus status = codec->encode(picture->pixels, width, height, bytes);
        !status.ok()) {
        std::fprintf(stderr, "sculptgen: %s: %s\n", path.c_str(), status.reason.c_str());
        return false;
    }
    // The encoded bytes are written in one step by writeFileAtomically, and only after encoding
    // has succeeded.
    if (!kestrel::writeFileAtomically(path, bytes, error)) {
        std::fprintf(stderr, "sculptgen: %s\n", error.c_str());
        return false;
    }
    std::printf("%s (%s, %d x %d, %zu bytes)\n", path.c_str(), shape.c_str(), width, height,
                bytes.size());
    return true;
}

int usage() {
    std::fprintf(stderr,
                 "usage: sculptgen DIR\n"
                 "       sculptgen SHAPE WIDTH HEIGHT FILE\n"
                 "shapes: sphere torus cone mushroom egg checker\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2) {
        bool ok = true;
        for (const Example& e : kExamples) {
            // `write` comes before `&& ok` so that every example is still attempted after a
            // failure; with `ok && write(...)` the short circuit would skip the rest.
            ok = write(e.shape, e.width, e.height, std::string(argv[1]) + "/" + e.file) && ok;
        }
        return ok ? 0 : 1;
    }
    if (argc == 5) {
        // atoi gives 0 for text that is not a number, which makeShape refuses as a size below 1,
        // so such input ends in the "unknown shape or size" message.
        int32_t width = std::atoi(argv[2]);
        int32_t height = std::atoi(argv[3]);
        return write(argv[1], width, height, argv[4]) ? 0 : 1;
    }
    return usage();
}
