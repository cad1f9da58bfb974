#pragma once
// A GL context factory that creates no contexts but records every call, to
// check what the context list asks of the platform and in which order.
// Contexts are numbered from 1 in creation order.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/gl/context_list.h"

namespace kestrel::test {

class RecordingGlFactory : public GlContextFactory {
public:
    void setPixelFormat(GlSurface) override { calls.push_back("format"); }
    GlContext createContext(GlSurface) override {
        if (refuseCreate) {
            calls.push_back("create refused");
            return nullptr;
        }
        ++created;
        calls.push_back("create " + std::to_string(created));
        return reinterpret_cast<GlContext>(static_cast<uintptr_t>(created));
    }
    void makeCurrent(GlSurface surface, GlContext context) override {
        calls.push_back(surface == nullptr && context == nullptr
                            ? "release"
                            : "current " + std::to_string(reinterpret_cast<uintptr_t>(context)));
    }
    void deleteContext(GlContext context) override {
        std::string call = "delete " + std::to_string(reinterpret_cast<uintptr_t>(context));
        if (deleteNote) {
            call += deleteNote();
        }
        calls.push_back(call);
    }

    std::vector<std::string> calls;
    int created = 0;
    bool refuseCreate = false;  // createContext fails, as without a display
    // Appended to each "delete N" entry: what the test wants to see at that moment.
    std::function<std::string()> deleteNote;
};

}  // namespace kestrel::test
