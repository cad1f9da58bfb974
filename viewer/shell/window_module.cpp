#include "viewer/shell/window_module.h"

#include <dlfcn.h>

#include <vector>

#include "shared/texture_ini.h"

namespace kestrel {
namespace {

std::vector<std::string> windowModuleCandidates(const std::string& programDirectory) {
    // KESTREL_MODULE_FOLDER is the module's installed folder relative to the
    // installed program, so that a moved installation still finds it.
    return {programDirectory + kWindowModuleFile,
            programDirectory + KESTREL_MODULE_FOLDER "/" + kWindowModuleFile};
}

}  // namespace

std::optional<int> runWindowModule(int argc, char** argv, std::string& error) {
    error.clear();
    for (const std::string& path : windowModuleCandidates(executableDirectory())) {
        // Loaded for the rest of the process: the viewer runs until it exits.
        void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            const char* reason = ::dlerror();
            error += (error.empty() ? "" : "; ") + std::string(reason ? reason : path);
            continue;
        }
        auto entry = reinterpret_cast<WindowModuleMain>(::dlsym(module, kWindowModuleEntry));
        if (entry == nullptr) {
            error = path + ": no " + kWindowModuleEntry;
            return std::nullopt;
        }
        return entry(argc, argv);
    }
    return std::nullopt;
}

}  // namespace kestrel
