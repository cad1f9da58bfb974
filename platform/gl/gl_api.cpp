/*
 * Fills the GL function table by name through a resolver the caller supplies, with all entries or
 * none.
 */
#include "platform/gl/gl_api.h"

namespace kestrel {

bool resolveGlApi(GlApi& api, const GlProcResolver& resolve, std::string& missing) {
    GlApi resolved;
// Each name is looked up and cast to its field's type; the first miss empties `api`, names the
// function and returns, so later names are never looked up.
#define KESTREL_GL_RESOLVE(name)                                               \
    resolved.name = reinterpret_cast<decltype(resolved.name)>(resolve(#name)); \
    if (resolved.name == nullptr) {                                            \
        api = GlApi{};                                                         \
        missing = #name;                                                       \
        return false;                                                          \
    }
    KESTREL_GL_FUNCTIONS(KESTREL_GL_RESOLVE)
#undef KESTREL_GL_RESOLVE
    api = resolved;
    return true;
}

}  // namespace kestrel
