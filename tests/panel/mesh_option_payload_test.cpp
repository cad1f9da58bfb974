// The MeshOption payload: its bytes, what later writers may add, and
// damaged payloads refused with a reason.

#include "viewer/panel/mesh_option_payload.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrel {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(MeshOptionPayload, WritesVersionAndOneStitchingEntry) {
    // The exact bytes are pinned so projects already saved with this payload stay readable.
    const Bytes expected = {1, 0, 1, 0, 2, 0, 0, 0, 3, 3};
    EXPECT_EQ(encodeMeshOptions({StitchType::Plane, true, true}), expected);
    EXPECT_EQ(encodeMeshOptions({StitchType::Torus, false, true}),
              (Bytes{1, 0, 1, 0, 2, 0, 0, 0, 1, 2}));
}

TEST(MeshOptionPayload, EveryOptionRoundTrips) {
    // 4 types times 2 times 2 gives 16 combinations.
    for (StitchType type :
         {StitchType::Sphere, StitchType::Torus, StitchType::Cylinder, StitchType::Plane}) {
        for (bool mirror : {false, true}) {
            for (bool invert : {false, true}) {
                const StitchOptions options{type, mirror, invert};
                const Bytes bytes = encodeMeshOptions(options);
                // The decode target starts with every flag opposite to the input, so a decoder
                // that skipped a field would fail the comparison.
                StitchOptions decoded{StitchType::Sphere, !mirror, !invert};
                std::string warning;
                ASSERT_TRUE(decodeMeshOptions(bytes.data(), bytes.size(), decoded, warning))
                    << warning;
                EXPECT_EQ(decoded, options) << stitchOptionsText(options);
            }
        }
    }
}

TEST(MeshOptionPayload, ReadsWhatALaterWriterAdds) {
    struct Case {
        const char* what;
        Bytes bytes;
        StitchOptions expected;
    };
    const Case cases[] = {
        {"an unknown entry before and after",
         {1, 0, 9, 0, 3, 0, 0, 0, 7, 7, 7, 1, 0, 2, 0, 0, 0, 2, 1, 0x40, 0, 0, 0, 0, 0},
         {StitchType::Cylinder, true, false}},
        {"a longer stitching entry and unknown flag bits",
         {1, 0, 1, 0, 4, 0, 0, 0, 3, 0xFE, 5, 5},
         {StitchType::Plane, false, true}},
        {"no entries at all", {1, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The target starts away from the defaults. So "no entries at all" shows that decoding
        // resets every field to StitchOptions{} before reading.
        StitchOptions decoded{StitchType::Torus, true, true};
        std::string warning;
        ASSERT_TRUE(decodeMeshOptions(c.bytes.data(), c.bytes.size(), decoded, warning)) << warning;
        EXPECT_EQ(decoded, c.expected);
    }
}

TEST(MeshOptionPayload, DamagedPayloadsAreRefusedWithAReason) {
    struct Case {
        const char* what;
        Bytes bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"half a version", {1}},
        {"unknown version", {2, 0, 1, 0, 2, 0, 0, 0, 1, 0}},
        {"version zero", {0, 0}},
        {"half an entry header", {1, 0, 1, 0, 2}},
        {"entry longer than the payload", {1, 0, 1, 0, 3, 0, 0, 0, 1, 0}},
        {"absurd length", {1, 0, 9, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0}},
        {"short stitching entry", {1, 0, 1, 0, 1, 0, 0, 0, 1}},
        {"empty stitching entry", {1, 0, 1, 0, 0, 0, 0, 0}},
        {"unknown stitching type", {1, 0, 1, 0, 2, 0, 0, 0, 4, 0}},
        {"stitching entry twice", {1, 0, 1, 0, 2, 0, 0, 0, 1, 0, 1, 0, 2, 0, 0, 0, 2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // On refusal the target must be left exactly as it was, with no partly decoded fields.
        const StitchOptions before{StitchType::Cylinder, true, false};
        StitchOptions decoded = before;
        std::string warning;
        EXPECT_FALSE(decodeMeshOptions(c.bytes.data(), c.bytes.size(), decoded, warning));
        EXPECT_EQ(decoded, before);
        EXPECT_FALSE(warning.empty());
        // The reason must be non-empty and fit on a single line.
        EXPECT_EQ(warning.find('\n'), std::string::npos);
    }
}

}  // namespace
}  // namespace kestrel
