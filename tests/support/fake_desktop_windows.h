#pragma once
// A scripted desktop for tests of code that drives DesktopWindows: windows
// with titles, client rectangles, pixels, parents and a minimised flag,
// stacked in the order they were added (the last on top); a settable
// pointer; actions that run between two calls (a window closing while
// something works with it); and a count of the client-area copies.

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/desktop/desktop_windows.h"

namespace kestrel::test {

struct FakeWindow {
    FakeWindow(std::string title_, Rect client_, uint32_t colour_, WindowId parent_ = kNoWindow)
        : title(std::move(title_)), client(client_), colour(colour_), parent(parent_) {}

    std::string title;  // empty: found through its titled parent
    Rect client;        // screen coordinates
    uint32_t colour;
    WindowId parent;
    bool minimised = false;
    // client.width x client.height words; empty means all `colour`.
    std::vector<uint32_t> pixels;

    uint32_t pixel(int32_t x, int32_t y) const {
        if (pixels.empty()) {
            return colour;
        }
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(client.width) +
                      static_cast<size_t>(x)];
    }
    // Paints `area` (client coordinates) in `c`.
    void fill(Rect area, uint32_t c) {
        if (pixels.empty()) {
            pixels.assign(static_cast<size_t>(client.width) * static_cast<size_t>(client.height),
                          colour);
        }
        for (int32_t y = std::max(area.y, 0); y < std::min(area.bottom(), client.height); ++y) {
            for (int32_t x = std::max(area.x, 0); x < std::min(area.right(), client.width); ++x) {
                pixels[static_cast<size_t>(y) * static_cast<size_t>(client.width) +
                       static_cast<size_t>(x)] = c;
            }
        }
    }
};

class FakeDesktopWindows : public DesktopWindows {
public:
    Size screen{1920, 1080};
    std::optional<Point> pointer = Point{0, 0};

    // Adds a window on top of the others; returns its id.
    WindowId add(FakeWindow window) {
        const WindowId id = nextId_++;
        windows_.emplace(id, std::move(window));
        stacking_.push_back(id);
        return id;
    }
    FakeWindow& window(WindowId id) { return windows_.at(id); }
    // The window closes; its children go with it.
    void remove(WindowId id) {
        windows_.erase(id);
        stacking_.erase(std::remove(stacking_.begin(), stacking_.end(), id), stacking_.end());
        std::vector<WindowId> children;
        for (const auto& [child, w] : windows_) {
            if (w.parent == id) {
                children.push_back(child);
            }
        }
        for (WindowId child : children) {
            remove(child);
        }
    }
    // Runs `action` once `calls` more calls of the interface have been
    // answered, before the next one is.
    void after(int calls, std::function<void()> action) {
        script_.emplace(calls_ + calls, std::move(action));
    }
    // How many client-area copies of `id` were made.
    int copies(WindowId id) const {
        auto it = copies_.find(id);
        return it == copies_.end() ? 0 : it->second;
    }

    Size screenSize() override {
        step();
        return screen;
    }
    std::optional<Point> pointerPosition() override {
        step();
        return pointer;
    }
    // Minimised windows are not on screen, so the pointer is never over one.
    std::optional<TitledWindow> titledWindowAtPointer() override {
        step();
        if (!pointer) {
            return std::nullopt;
        }
        for (auto it = stacking_.rbegin(); it != stacking_.rend(); ++it) {
            const FakeWindow& w = windows_.at(*it);
            if (w.minimised || !w.client.contains(*pointer)) {
                continue;
            }
            for (WindowId id = *it; id != kNoWindow && windows_.count(id);
                 id = windows_.at(id).parent) {
                if (!windows_.at(id).title.empty()) {
                    return TitledWindow{id, windows_.at(id).title};
                }
            }
            return std::nullopt;
        }
        return std::nullopt;
    }
    std::string windowTitle(WindowId id) override {
        step();
        const FakeWindow* w = find(id);
        return w ? w->title : std::string();
    }
    std::optional<Rect> clientRect(WindowId id) override {
        step();
        const FakeWindow* w = find(id);
        return w ? std::optional<Rect>(w->client) : std::nullopt;
    }
    std::optional<Point> screenToClient(WindowId id, Point point) override {
        step();
        const FakeWindow* w = find(id);
        if (w == nullptr) {
            return std::nullopt;
        }
        return Point{point.x - w->client.x, point.y - w->client.y};
    }
    bool windowExists(WindowId id) override {
        step();
        return find(id) != nullptr;
    }
    bool isMinimised(WindowId id) override {
        step();
        const FakeWindow* w = find(id);
        return w != nullptr && w->minimised;
    }
    std::vector<TitledWindow> topLevelWindows(size_t limit) override {
        step();
        std::vector<TitledWindow> list;
        for (WindowId id : stacking_) {
            if (list.size() < limit && windows_.at(id).parent == kNoWindow) {
                list.push_back({id, windows_.at(id).title});
            }
        }
        return list;
    }
    bool grab(WindowId id, Rect area, std::span<uint32_t> out) override {
        step();
        return copy(id, area, out);
    }
    std::optional<Rect> grabClientArea(WindowId id, std::span<uint32_t> out) override {
        step();
        const FakeWindow* w = find(id);
        if (w == nullptr || w->client.width <= 0) {
            return std::nullopt;
        }
        Rect client = w->client;
        client.height = static_cast<int32_t>(std::min<size_t>(
            static_cast<size_t>(client.height), out.size() / static_cast<size_t>(client.width)));
        if (!copy(id, {0, 0, client.width, client.height}, out)) {
            return std::nullopt;
        }
        return client;
    }

private:
    void step() {
        for (auto due = script_.find(calls_); due != script_.end(); due = script_.find(calls_)) {
            std::function<void()> action = std::move(due->second);
            script_.erase(due);
            action();
        }
        ++calls_;
    }
    const FakeWindow* find(WindowId id) const {
        auto it = windows_.find(id);
        return it == windows_.end() ? nullptr : &it->second;
    }
    // What the screen shows of the window: nothing while it is minimised.
    bool copy(WindowId id, Rect area, std::span<uint32_t> out) {
        const FakeWindow* w = find(id);
        if (w == nullptr || w->minimised || area.width < 0 || area.height < 0 ||
            out.size() < static_cast<size_t>(area.width) * static_cast<size_t>(area.height)) {
            return false;
        }
        ++copies_[id];
        for (int32_t y = 0; y < area.height; ++y) {
            for (int32_t x = 0; x < area.width; ++x) {
                const Point at{area.x + x, area.y + y};
                const bool inside =
                    at.x >= 0 && at.y >= 0 && at.x < w->client.width && at.y < w->client.height;
                out[static_cast<size_t>(y) * static_cast<size_t>(area.width) +
                    static_cast<size_t>(x)] = inside ? w->pixel(at.x, at.y) : 0;
            }
        }
        return true;
    }

    std::map<WindowId, FakeWindow> windows_;
    std::vector<WindowId> stacking_;  // bottom first
    WindowId nextId_ = 0x00400001;
    std::multimap<int, std::function<void()>> script_;
    int calls_ = 0;
    std::map<WindowId, int> copies_;
};

}  // namespace kestrel::test
