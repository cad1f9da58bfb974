// The GL entry-point table's resolver and GLU's two matrices.

#include <gtest/gtest.h>

#include <string>

#include "platform/gl/gl_api.h"
#include "platform/gl/glu.h"

namespace kestrel {
namespace {

// Any non-null function pointer will do, because the resolver only checks for presence.
void anyEntryPoint() {}

TEST(GlApiTest, MissingEntryPointIsNamedAndLeavesTheTableEmpty) {
    GlApi api;
    std::string missing;
    // This resolver answers every name except glTexImage2D.
    const auto allButTexImage = [](const char* name) -> GlProc {
        return std::string(name) == "glTexImage2D" ? nullptr : &anyEntryPoint;
    };
    EXPECT_FALSE(resolveGlApi(api, allButTexImage, missing));
    EXPECT_EQ(missing, "glTexImage2D");
    // One missing name leaves the whole table empty, so glBegin stays null even though its lookup
    // succeeded.
    EXPECT_EQ(api.glBegin, nullptr);

    const auto all = [](const char*) -> GlProc { return &anyEntryPoint; };
    EXPECT_TRUE(resolveGlApi(api, all, missing));
    EXPECT_NE(api.glViewport, nullptr);
}

TEST(GluMatricesTest, MatchTheDocumentedFormulas) {
    // fovy 90, aspect 2, near 1, far 100: f = 1/tan(45°) = 1, [0] = f/aspect = 0.5, [10] =
    // (far+near)/(near-far) = -101/99, [14] = 2·far·near/(near-far) = -200/99. Storage is
    // column-major.
    const auto p = perspectiveMatrix(90, 2, 1, 100);
    ASSERT_TRUE(p.has_value());
    const double expected[16] = {0.5, 0, 0,           0,  0, 1, 0,           0,
                                 0,   0, -101.0 / 99, -1, 0, 0, -200.0 / 99, 0};
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR((*p)[static_cast<size_t>(i)], expected[i], 1e-12) << i;
    }
    // Aspect 0 and near equal to far are refused with no value.
    EXPECT_FALSE(perspectiveMatrix(45, 0, 1, 100).has_value());
    EXPECT_FALSE(perspectiveMatrix(45, 1, 5, 5).has_value());

    // Eye on +Y looking at the origin, +Z up: rows are side (-X), up (+Z), back (+Y).
    const auto r = lookAtRotation(0, 3, 0, 0, 0, 0, 0, 0, 1);
    const double rows[3][3] = {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            // In column-major order, element (row, col) sits at col*4 + row.
            EXPECT_NEAR(r[static_cast<size_t>(col * 4 + row)], rows[row][col], 1e-7);
        }
    }
}

}  // namespace
}  // namespace kestrel
