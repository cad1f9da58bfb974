// The left button and the cursor in the 3D view, without a window: what a
// pick word under the cursor means, clicking a sculpt mesh, turning the
// camera by dragging the background and moving the selected mesh by
// dragging an arrow of the axis marker.

#include "viewer/view/navigation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "tests/support/expect_quaternion.h"
#include "tests/support/expect_vec3.h"
#include "viewer/scene/scene.h"
#include "viewer/scene/sculpt_builder.h"

namespace kestrel {
namespace {

using test::expectNear;

constexpr ClientSize kClient{400, 300};
constexpr int32_t kTrianglesPerArrow = 2430 / 9;

// The identification colour of triangle `triangle` of mesh-list entry
// `index`, with the opaque alpha a colour buffer reads back.
uint32_t pickWord(int32_t index, int32_t triangle) {
    return static_cast<uint32_t>(index + 1) | static_cast<uint32_t>(triangle & 0xFF) << 8 |
           static_cast<uint32_t>(triangle >> 8) << 16 | 0xFF000000u;
}
constexpr uint32_t kBackground = 0xFF000000u;  // black, opaque

// The marker at entry 0 and two sculpt meshes; the second one selected.
class NavigationTest : public ::testing::Test {
protected:
    void SetUp() override {
        marker = scene.findMesh(scene.createMesh());
        buildAxisMarker(*marker);
        first = scene.findMesh(scene.createMesh());
        second = scene.findMesh(scene.createMesh());
        first->kind = MeshKind::Sculpt;
        second->kind = MeshKind::Sculpt;
        second->selectFlags = kSelectedBit;
        second->move = {0.1f, 0.2f, 0.3f};
    }

    // Hovers at `from` over `word`, presses there, moves to `to`.
    bool pressAndDrag(uint32_t word, ClientPoint from, ClientPoint to) {
        navigation.mouseMove(from, kClient, [word](int32_t, int32_t) { return word; });
        navigation.press(from);
        return navigation.mouseMove(to, kClient, failIfPicked);
    }

    // During a drag nothing is picked.
    static uint32_t failIfPicked(int32_t, int32_t) {
        ADD_FAILURE() << "picked during a drag";
        return 0;
    }

    Scene scene;
    Camera camera;
    Navigation navigation{scene, camera};
    Mesh* marker = nullptr;
    Mesh* first = nullptr;
    Mesh* second = nullptr;
};

TEST_F(NavigationTest, StartsIdleWithNothingHovered) {
    EXPECT_FALSE(navigation.dragging());
    EXPECT_EQ(navigation.hoverMeshIndex(), -1);
    EXPECT_EQ(navigation.hoverTriangle(), -1);
}

TEST_F(NavigationTest, HoverReadsMeshAndTriangleFromThePickWord) {
    const struct {
        uint32_t word;
        int32_t meshIndex;
        int32_t triangle;
    } cases[] = {
        {0, -1, -1},                 // nothing read (outside, or no picture)
        {kBackground, 0, 0},         // the background: index 0 names no mesh
        {pickWord(1, 0), 2, 0},      // first sculpt mesh
        {pickWord(2, 300), 3, 300},  // triangle past 255 uses blue
        {pickWord(0, 65535), 1, 65535},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.word);
        int calls = 0;
        ClientPoint asked;
        EXPECT_FALSE(navigation.mouseMove({17, 23}, kClient, [&](int32_t x, int32_t y) {
            ++calls;
            asked = {x, y};
            return c.word;
        })) << "a hover asks for no repaint";
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(asked.x, 17);
        EXPECT_EQ(asked.y, 23);
        EXPECT_EQ(navigation.cursorPoint().x, 17);
        EXPECT_EQ(navigation.hoverMeshIndex(), c.meshIndex);
        EXPECT_EQ(navigation.hoverTriangle(), c.triangle);
    }
}

TEST_F(NavigationTest, BackgroundDragTurnsTheDrawnOrientationAndReleaseCommitsIt) {
    const float roll = 0.25f;
    const struct {
        const char* name;
        ClientPoint to;
        Quaternion expected;
    } cases[] = {
        // A quarter of the width to the right: roll 0.25 radian.
        {"right", {100 + kClient.width / 4, 100}, quaternionFromYawPitchRoll(0, 0, roll)},
        {"left", {100 - kClient.width / 4, 100}, quaternionFromYawPitchRoll(0, 0, -roll)},
        // Half the height up: pitch 0.5 radian.
        {"up", {100, 100 - kClient.height / 2}, quaternionFromYawPitchRoll(0, 0.5f, 0)},
        {"down", {100, 100 + kClient.height / 2}, quaternionFromYawPitchRoll(0, -0.5f, 0)},
        {"nowhere", {100, 100}, Quaternion{}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        camera = Camera{};
        EXPECT_TRUE(pressAndDrag(kBackground, {100, 100}, c.to)) << "no repaint asked";
        EXPECT_TRUE(navigation.dragging());
        expectNear(camera.orientation, c.expected);
        expectNear(camera.baseOrientation, Quaternion{}, 0);

        const Navigation::ReleaseResult released = navigation.release(c.to, kClient);
        EXPECT_TRUE(released.releaseGrab);
        EXPECT_FALSE(released.meshClicked);
        EXPECT_FALSE(navigation.dragging());
        expectNear(camera.orientation, c.expected);
        expectNear(camera.baseOrientation, camera.orientation, 0);
    }
}

TEST_F(NavigationTest, ADragTurnsAfterTheCommittedOrientation) {
    camera.baseOrientation = quaternionFromYawPitchRoll(0, 1.5707964f, 0);
    camera.orientation = camera.baseOrientation;
    pressAndDrag(kBackground, {100, 100}, {200, 100});
    const Quaternion expected =
        quaternionCompose(camera.baseOrientation, quaternionFromYawPitchRoll(0, 0, 0.25f));
    expectNear(camera.orientation, expected);
    // The release, elsewhere than the last move, decides.
    navigation.release({300, 100}, kClient);
    expectNear(camera.baseOrientation,
               quaternionCompose(quaternionFromYawPitchRoll(0, 1.5707964f, 0),
                                 quaternionFromYawPitchRoll(0, 0, 0.5f)));
}

TEST_F(NavigationTest, ZeroClientSizeChangesNothingAndReleaseKeepsWhatIsShown) {
    pressAndDrag(kBackground, {100, 100}, {200, 100});
    const Quaternion shown = camera.orientation;
    for (ClientSize empty : {ClientSize{0, 300}, ClientSize{400, 0}, ClientSize{0, 0}}) {
        EXPECT_FALSE(navigation.mouseMove({300, 50}, empty, failIfPicked));
        expectNear(camera.orientation, shown, 0);
    }
    EXPECT_TRUE(navigation.release({300, 50}, {0, 0}).releaseGrab);
    expectNear(camera.orientation, shown, 0);
    expectNear(camera.baseOrientation, shown, 0);
    EXPECT_TRUE(std::isfinite(camera.orientation.w));

    // The marker: the mesh stays where the last sized move put it.
    pressAndDrag(pickWord(0, 0), {100, 100}, {0, 100});
    const Vec3 moved = second->move;
    EXPECT_FALSE(navigation.mouseMove({50, 100}, {0, 0}, failIfPicked));
    navigation.release({50, 100}, {0, 0});
    EXPECT_EQ(second->move, moved);
}

// Each arrow moves the selected mesh along its own axis, by the drag as a
// fraction of the client size, in proportion to the camera distance.
TEST_F(NavigationTest, MarkerArrowDragMovesTheSelectedMeshAlongOneAxis) {
    const int32_t w = kClient.width;
    const int32_t h = kClient.height;
    const float diagonal = 2 * std::sqrt(0.1f * 0.1f + 0.1f * 0.1f);
    const struct {
        const char* name;
        int32_t arrow;
        float distance;
        int32_t right;  // cursor movement, pixels
        int32_t down;
        Vec3 delta;
    } cases[] = {
        {"first arrow, quarter width left, distance 3", 0, 3, -w / 4, 0, {0.5f, 0, 0}},
        {"first arrow, quarter width left, distance 6", 0, 6, -w / 4, 0, {1.0f, 0, 0}},
        {"first arrow, right, distance 1.5", 0, 1.5f, w / 4, 0, {-0.25f, 0, 0}},
        {"first arrow ignores vertical movement", 0, 3, 0, h / 2, {0, 0, 0}},
        {"third arrow, half height up, distance 6", 2, 6, 0, -h / 2, {0, 0, 2.0f}},
        {"third arrow, down", 2, 3, 0, h / 4, {0, 0, -0.5f}},
        {"second arrow, down and left lowers y", 1, 3, -w / 10, h / 10, {0, -diagonal, 0}},
        {"second arrow, up and right raises y", 1, 3, w / 10, -h / 10, {0, diagonal, 0}},
        {"second arrow, down and right raises y", 1, 3, w / 10, h / 10, {0, diagonal, 0}},
        {"second arrow, up and left raises y", 1, 3, -w / 10, -h / 10, {0, diagonal, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        second->move = {0.1f, 0.2f, 0.3f};
        camera.distance = c.distance;
        const ClientPoint from{200, 150};
        const ClientPoint to{from.x + c.right, from.y + c.down};
        const uint32_t word = pickWord(0, c.arrow * kTrianglesPerArrow + 7);
        EXPECT_TRUE(pressAndDrag(word, from, to));
        const Vec3 expected{0.1f + c.delta.x, 0.2f + c.delta.y, 0.3f + c.delta.z};
        expectNear(second->move, expected, 1e-5f);
        expectNear(navigation.dragStartMove(), {0.1f, 0.2f, 0.3f}, 0);
        EXPECT_EQ(first->move, (Vec3{0, 0, 0})) << "only the selected mesh moves";

        // Back at the press point the mesh is back where it started; the
        // release, wherever it is, gives the final position.
        navigation.mouseMove(from, kClient, failIfPicked);
        expectNear(second->move, {0.1f, 0.2f, 0.3f}, 1e-6f);
        navigation.release(to, kClient);
        expectNear(second->move, expected, 1e-5f);
        EXPECT_FALSE(navigation.dragging());
        EXPECT_EQ(navigation.hoverMeshIndex(), -1);
        expectNear(camera.orientation, Quaternion{}, 0);
    }
}

TEST_F(NavigationTest, MarkerDragWithoutSelectedSculptMeshMovesNothing) {
    second->selectFlags = 0;
    marker->selectFlags = kSelectedBit;  // the marker is no sculpt mesh
    EXPECT_FALSE(pressAndDrag(pickWord(0, 3), {200, 150}, {100, 150}));
    navigation.release({100, 150}, kClient);
    EXPECT_EQ(second->move, (Vec3{0.1f, 0.2f, 0.3f}));
    EXPECT_EQ(first->move, (Vec3{0, 0, 0}));
}

TEST_F(NavigationTest, ClickOnASculptMeshSelectsOnlyItAndReportsTheClick) {
    marker->selectFlags = kSelectedBit | 0x5;
    const auto pressed = [&] {
        navigation.mouseMove({50, 60}, kClient, [](int32_t, int32_t) { return pickWord(1, 4); });
        return navigation.press({50, 60});
    }();
    EXPECT_TRUE(pressed.takeGrab);
    EXPECT_TRUE(pressed.selectionChanged);
    EXPECT_TRUE(first->isSelected());
    EXPECT_FALSE(second->isSelected());
    EXPECT_EQ(marker->selectFlags, 0x5u) << "other bits stay";
    EXPECT_EQ(selectedSculptMesh(scene), first);
    EXPECT_EQ(navigation.dragStartMove(), (Vec3{0.1f, 0.2f, 0.3f}))
        << "the move of the mesh selected before the press";

    // Moving with a sculpt mesh pressed does nothing until the release.
    EXPECT_FALSE(navigation.mouseMove({150, 160}, kClient, failIfPicked));
    expectNear(camera.orientation, Quaternion{}, 0);
    EXPECT_EQ(first->move, (Vec3{0, 0, 0}));

    const Navigation::ReleaseResult released = navigation.release({150, 160}, kClient);
    EXPECT_TRUE(released.meshClicked);
    EXPECT_TRUE(released.releaseGrab);
    EXPECT_EQ(navigation.releasePoint().x, 150);
    expectNear(camera.baseOrientation, Quaternion{}, 0);
}

TEST_F(NavigationTest, PressOnAnIndexPastTheListStartsNoDrag) {
    navigation.mouseMove({5, 5}, kClient, [](int32_t, int32_t) { return pickWord(7, 0); });
    const Navigation::PressResult pressed = navigation.press({5, 5});
    EXPECT_FALSE(pressed.takeGrab);
    EXPECT_FALSE(navigation.dragging());
    // Moves keep hovering, and the release changes nothing.
    int picks = 0;
    navigation.mouseMove({9, 9}, kClient, [&](int32_t, int32_t) {
        ++picks;
        return kBackground;
    });
    EXPECT_EQ(picks, 1);
    const Navigation::ReleaseResult released = navigation.release({9, 9}, kClient);
    EXPECT_FALSE(released.releaseGrab);
    EXPECT_FALSE(released.meshClicked);
    expectNear(camera.orientation, Quaternion{}, 0);
    EXPECT_TRUE(second->isSelected());
}

TEST_F(NavigationTest, TakingTheFocusClearsHoverWithoutPicking) {
    navigation.mouseMove({5, 5}, kClient, [](int32_t, int32_t) { return pickWord(1, 2); });
    navigation.focusTakenOnMove({8, 9});
    EXPECT_EQ(navigation.cursorPoint().y, 9);
    EXPECT_EQ(navigation.hoverMeshIndex(), -1);
    EXPECT_EQ(navigation.hoverTriangle(), -1);
    // A press now is on the background: it turns the camera.
    navigation.press({8, 9});
    EXPECT_TRUE(navigation.mouseMove({108, 9}, kClient, failIfPicked));
    expectNear(camera.orientation, quaternionFromYawPitchRoll(0, 0, 0.25f));
}

TEST_F(NavigationTest, SelectOnlyAndSelectedSculptMesh) {
    selectOnly(scene, -1);
    EXPECT_TRUE(second->isSelected()) << "a negative index changes nothing";
    selectOnly(scene, 0);
    EXPECT_TRUE(marker->isSelected());
    EXPECT_FALSE(second->isSelected());
    EXPECT_EQ(selectedSculptMesh(scene), nullptr) << "the marker is no sculpt mesh";
    selectOnly(scene, 9);
    for (const Mesh* mesh : {marker, first, second}) {
        EXPECT_FALSE(mesh->isSelected());
    }
    first->selectFlags = kSelectedBit;
    second->selectFlags = kSelectedBit;
    EXPECT_EQ(selectedSculptMesh(scene), first) << "the first in list order";
}

}  // namespace
}  // namespace kestrel
