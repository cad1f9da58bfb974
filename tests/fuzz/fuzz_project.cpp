// Project file decoder on arbitrary bytes. What decodes must encode to bytes
// that decode again and re-encode identically.

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "viewer/panel/project_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kestrel::ProjectFile project;
    std::string error;
    if (!kestrel::decodeProject(std::span(data, size), project, error)) {
        if (error.empty()) {
            std::abort();
        }
        return 0;
    }
    const std::vector<uint8_t> encoded = kestrel::encodeProject(project);
    kestrel::ProjectFile again;
    if (!kestrel::decodeProject(encoded, again, error) ||
        kestrel::encodeProject(again) != encoded) {
        std::abort();
    }
    return 0;
}
