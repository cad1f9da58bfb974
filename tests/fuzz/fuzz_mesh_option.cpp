// MeshOption payload decoder on arbitrary bytes: a refusal says why and
// leaves the options alone; options it accepts encode and decode back to
// themselves.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "viewer/panel/mesh_option_payload.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const kestrel::StitchOptions untouched{kestrel::StitchType::Cylinder, true, false};
    kestrel::StitchOptions options = untouched;
    std::string warning;
    if (!kestrel::decodeMeshOptions(data, size, options, warning)) {
        if (warning.empty() || !(options == untouched)) {
            std::abort();
        }
        return 0;
    }
    if (!warning.empty() || static_cast<uint8_t>(options.type) > 3) {
        std::abort();
    }
    const std::vector<uint8_t> encoded = kestrel::encodeMeshOptions(options);
    kestrel::StitchOptions again;
    if (!kestrel::decodeMeshOptions(encoded.data(), encoded.size(), again, warning) ||
        !(again == options)) {
        std::abort();
    }
    return 0;
}
