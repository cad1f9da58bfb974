// Window lookup on a private X server without a window manager: titles,
// parent chains, the window under the pointer, client rectangles, minimised
// state, the top-level list, and windows that are gone.

#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "platform/x11/x11_error_trap.h"
#include "platform/x11/x11_windows.h"
#include "tests/capture/x_server_test.h"

namespace kestrel::test {
namespace {

// These helpers create windows on the test display, by default as children of the root, with an
// optional border width.
class X11WindowsTest : public XServerTest {
protected:
    WindowId create(WindowId parent, Rect r, int border = 0) {
        return createWindow(display(), parent, r, border);
    }
    WindowId createTop(Rect r, int border = 0) { return create(display().root(), r, border); }
    void setText(WindowId w, const char* property, const char* type, const std::string& text) {
        setTextProperty(display(), w, property, type, text);
    }
};

// _NET_WM_NAME is read as UTF-8 and wins over WM_NAME. A WM_NAME of type STRING is Latin-1 and is
// converted to UTF-8, so byte 0xE9 becomes é, while a WM_NAME of type UTF8_STRING is passed
// through unchanged.
TEST_F(X11WindowsTest, TitleComesFromNetWmNameElseWmName) {
    struct Case {
        const char* what;
        std::string netWmName;  // empty: not set
        std::string wmName;
        const char* wmNameType;
        std::string expected;
    };
    const Case cases[] = {
        {"UTF-8 _NET_WM_NAME wins", "Bild – ünïcødé ✓", "fallback", "STRING", "Bild – ünïcødé ✓"},
        {"Latin-1 WM_NAME", "", "Caf\xe9", "STRING", "Café"},
        {"UTF-8 WM_NAME", "", "ŝkribi", "UTF8_STRING", "ŝkribi"},
        {"neither", "", "", "STRING", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new window, so properties set in one case cannot leak into the next.
        WindowId w = createTop({0, 0, 10, 10});
        if (!c.netWmName.empty()) {
            setText(w, "_NET_WM_NAME", "UTF8_STRING", c.netWmName);
        }
        if (!c.wmName.empty()) {
            setText(w, "WM_NAME", c.wmNameType, c.wmName);
        }
        EXPECT_EQ(windowTitle(display(), w), c.expected);
    }
}

TEST_F(X11WindowsTest, TitledAncestorIsTheFirstTitledWindowUpTheChain) {
    WindowId top = createTop({0, 0, 300, 300});
    WindowId child = create(top, {10, 10, 200, 200});
    WindowId grandchild = create(child, {10, 10, 100, 100});
    setText(top, "_NET_WM_NAME", "UTF8_STRING", "Paint");

    // Neither the grandchild nor the child has a title, so the search climbs two levels to the top
    // window.
    std::optional<TitledWindow> found = titledAncestor(display(), grandchild);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->window, top);
    EXPECT_EQ(found->title, "Paint");
    EXPECT_EQ(parentWindow(display(), grandchild), child);
    EXPECT_EQ(parentWindow(display(), top), display().root());

    // Once the child has a WM_NAME, the search stops at the nearest titled window and no longer
    // reaches the top.
    setText(child, "WM_NAME", "STRING", "Canvas");
    found = titledAncestor(display(), grandchild);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->window, child);

    WindowId untitled = createTop({400, 0, 50, 50});
    // An untitled chain gives nothing; the root is never reported as the titled ancestor.
    EXPECT_FALSE(titledAncestor(display(), create(untitled, {0, 0, 10, 10})));
}

TEST_F(X11WindowsTest, WindowUnderThePointerIsTheDeepestOne) {
    WindowId top = createTop({100, 100, 400, 300});
    WindowId child = create(top, {50, 50, 100, 100});
    setText(top, "_NET_WM_NAME", "UTF8_STRING", "Paint");

    // The child spans screen 150 to 249 in both axes (100 + 50), so (170, 170) lies in the child
    // and not only in the top window.
    movePointer(display(), 170, 170);
    EXPECT_EQ(windowAtPointer(display()), child);
    std::optional<TitledWindow> titled = titledWindowAtPointer(display());
    ASSERT_TRUE(titled);
    EXPECT_EQ(titled->window, top);
    std::optional<Point> pointer = pointerPosition(display());
    ASSERT_TRUE(pointer);
    EXPECT_EQ(pointer->x, 170);
    EXPECT_EQ(pointer->y, 170);

    // Outside every created window the pointer is over the root, which is reported as kNoWindow
    // rather than as the root's id.
    movePointer(display(), 10, 10);  // the bare root
    EXPECT_EQ(windowAtPointer(display()), kNoWindow);
    EXPECT_FALSE(titledWindowAtPointer(display()));
}

TEST_F(X11WindowsTest, ClientRectLeavesTheBorderOut) {
    // A 7-pixel border shifts the client origin to (307, 207), while the width and height stay at
    // the 320 x 240 the window was created with.
    WindowId top = createTop({300, 200, 320, 240}, 7);
    WindowId child = create(top, {10, 20, 50, 40});

    std::optional<Rect> rect = clientRect(display(), top);
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->x, 307);
    EXPECT_EQ(rect->y, 207);
    EXPECT_EQ(rect->width, 320);
    EXPECT_EQ(rect->height, 240);
    rect = clientRect(display(), child);
    ASSERT_TRUE(rect);
    // The child's client origin is the parent's client origin plus its offset: 307 + 10 = 317 and
    // 207 + 20 = 227.
    EXPECT_EQ(rect->x, 317);
    EXPECT_EQ(rect->y, 227);

    // The conversion subtracts the client origin: 312 - 307 = 5 and 213 - 207 = 6.
    std::optional<Point> p = screenToClient(display(), top, {312, 213});
    ASSERT_TRUE(p);
    EXPECT_EQ(p->x, 5);
    EXPECT_EQ(p->y, 6);
    // A point on the border is still converted, not refused, and gives a negative coordinate: 300
    // - 307 = -7.
    p = screenToClient(display(), top, {300, 210});  // on the border
    ASSERT_TRUE(p);
    EXPECT_EQ(p->x, -7);
    EXPECT_EQ(p->y, 3);
}

TEST_F(X11WindowsTest, MinimisedFromWmStateOrNetWmStateHidden) {
    // The first long of WM_STATE is the state. A _NET_WM_STATE_HIDDEN atom anywhere in
    // _NET_WM_STATE marks the window minimised even when WM_STATE says normal.
    const long kNormal = 1;
    const long kIconic = 3;
    const auto above = static_cast<long>(display().atom("_NET_WM_STATE_ABOVE"));
    const auto hidden = static_cast<long>(display().atom("_NET_WM_STATE_HIDDEN"));
    struct Case {
        const char* what;
        std::vector<long> wmState;
        std::vector<long> netWmState;
        bool minimised;
    };
    const Case cases[] = {
        {"no state", {}, {}, false},
        {"WM_STATE normal", {kNormal, 0}, {}, false},
        {"WM_STATE iconic", {kIconic, 0}, {}, true},
        {"_NET_WM_STATE without hidden", {}, {above}, false},
        {"_NET_WM_STATE hidden", {kNormal, 0}, {above, hidden}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WindowId w = createTop({0, 0, 10, 10});
        if (!c.wmState.empty()) {
            setLongsProperty(display(), w, "WM_STATE", "WM_STATE", c.wmState);
        }
        if (!c.netWmState.empty()) {
            setLongsProperty(display(), w, "_NET_WM_STATE", "ATOM", c.netWmState);
        }
        EXPECT_EQ(isMinimised(display(), w), c.minimised);
    }
}

// With no window manager and no client lists on the root, the order follows the server's stacking
// from bottom to top, so raising a moves it to the end. The untitled frame is represented by its
// client, which is marked with WM_STATE.
TEST_F(X11WindowsTest, TopLevelWindowsWithoutWindowManagerFollowStacking) {
    WindowId a = createTop({0, 0, 10, 10});
    WindowId b = createTop({0, 0, 10, 10});
    WindowId c = createTop({0, 0, 10, 10});
    setText(a, "_NET_WM_NAME", "UTF8_STRING", "A");
    setText(b, "_NET_WM_NAME", "UTF8_STRING", "B");
    setText(c, "WM_NAME", "STRING", "C");
    // A frame of a reparenting window manager: the application window
    // inside, marked with WM_STATE, stands for it.
    WindowId frame = createTop({0, 0, 40, 40});
    WindowId client = create(frame, {5, 5, 30, 30});
    setText(client, "_NET_WM_NAME", "UTF8_STRING", "Framed");
    setLongsProperty(display(), client, "WM_STATE", "WM_STATE", {1, 0});
    raiseWindow(display(), a);

    std::vector<TitledWindow> list = topLevelWindows(display());
    std::vector<WindowId> ids;
    std::vector<std::string> titles;
    for (const TitledWindow& w : list) {
        ids.push_back(w.window);
        titles.push_back(w.title);
    }
    EXPECT_EQ(ids, (std::vector<WindowId>{b, c, client, a}));
    EXPECT_EQ(titles, (std::vector<std::string>{"B", "C", "Framed", "A"}));
    // The second argument caps how many windows are returned.
    EXPECT_EQ(topLevelWindows(display(), 2).size(), 2u);
}

TEST_F(X11WindowsTest, TopLevelWindowsComeFromTheWindowManagersLists) {
    WindowId a = createTop({0, 0, 10, 10});
    WindowId b = createTop({0, 0, 10, 10});
    setText(a, "_NET_WM_NAME", "UTF8_STRING", "A");
    setText(b, "_NET_WM_NAME", "UTF8_STRING", "B");
    const WindowId root = display().root();

    // When _NET_CLIENT_LIST is set, only the windows it names are returned, even though b exists
    // and has a title.
    setLongsProperty(display(), root, "_NET_CLIENT_LIST", "WINDOW", {static_cast<long>(a)});
    std::vector<TitledWindow> list = topLevelWindows(display());
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].window, a);

    // _NET_CLIENT_LIST_STACKING, when present, takes over both the membership and the order, here
    // b and then a.
    setLongsProperty(display(), root, "_NET_CLIENT_LIST_STACKING", "WINDOW",
                     {static_cast<long>(b), static_cast<long>(a)});
    list = topLevelWindows(display());
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].window, b);
    EXPECT_EQ(list[0].title, "B");
    EXPECT_EQ(list[1].window, a);
}

TEST_F(X11WindowsTest, VanishedWindowAnswersNoWindow) {
    TestWindow foreign = startTestWindow({"--title", "Going"});
    ASSERT_NE(foreign.window, kNoWindow);
    WindowId own = createTop({0, 0, 10, 10});
    setText(own, "_NET_WM_NAME", "UTF8_STRING", "Own");
    EXPECT_TRUE(windowExists(display(), foreign.window));
    EXPECT_EQ(windowTitle(display(), foreign.window), "Going");

    foreign.process->signal(SIGTERM);
    ASSERT_TRUE(foreign.process->waitExit());
    destroyWindow(display(), own);

    // Every query on a missing id answers with an empty result, an empty title, kNoWindow or
    // false. This holds for a window whose process exited, one destroyed here, and an arbitrary
    // id.
    for (WindowId gone : {foreign.window, own, WindowId{0x1FFFFFFF}}) {
        SCOPED_TRACE(gone);
        EXPECT_FALSE(windowExists(display(), gone));
        EXPECT_EQ(windowTitle(display(), gone), "");
        EXPECT_EQ(parentWindow(display(), gone), kNoWindow);
        EXPECT_FALSE(titledAncestor(display(), gone));
        EXPECT_FALSE(clientRect(display(), gone));
        EXPECT_FALSE(screenToClient(display(), gone, {1, 1}));
        EXPECT_FALSE(isMinimised(display(), gone));
    }
    // The connection still works after the errors.
    EXPECT_TRUE(windowExists(display(), createTop({0, 0, 10, 10})));
}

// The trap waits for the server only when a request's outcome is unknown;
// errors of requests without a reply must still land in the trap that was
// set when they were made, and only there.
TEST_F(X11WindowsTest, ErrorTrapsCatchTheErrorsOfTheirOwnRequests) {
    const WindowId gone = 0x1FFFFFFF;
    Display* d = display().get();
    {
        X11ErrorTrap trap(d);
        // XMapWindow returns no reply, so failed() must wait on the server to learn about the
        // error.
        XMapWindow(d, gone);  // no reply: the error comes back later
        EXPECT_TRUE(trap.failed());
    }
    {
        X11ErrorTrap trap(d);
        EXPECT_FALSE(trap.failed());
        EXPECT_TRUE(windowExists(display(), createTop({0, 0, 10, 10})));
        // A successful request made inside the trap leaves it unfailed.
        EXPECT_FALSE(trap.failed());
    }
    {
        X11ErrorTrap outer(d);
        // The outer trap's pending error must not show up in a newer inner trap. The outer trap
        // still reports it after the inner one is gone.
        XMapWindow(d, gone);
        {
            X11ErrorTrap inner(d);
            EXPECT_FALSE(inner.failed()) << "an earlier request's error reached the inner trap";
        }
        EXPECT_TRUE(outer.failed());
    }
    {
        X11ErrorTrap outer(d);
        {
            X11ErrorTrap inner(d);
            // The error of a request made under the inner trap is taken when the inner trap is
            // destroyed and never reaches the outer one.
            XUnmapWindow(d, gone);
        }  // the inner trap takes its error with it
        EXPECT_FALSE(outer.failed());
    }
}

}  // namespace
}  // namespace kestrel::test
