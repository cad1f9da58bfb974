// "texture.ini" decoder on arbitrary bytes: a record decodes from any 532
// bytes and encodes back to exactly those bytes.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "shared/texture_ini.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto record = kestrel::decodeTextureIni(std::span(data, size));
    if (record.has_value() != (size >= kestrel::kTextureIniSize)) {
        std::abort();
    }
    if (!record) {
        return 0;
    }
    const auto encoded = kestrel::encodeTextureIni(*record);
    if (!std::equal(encoded.begin(), encoded.end(), data)) {
        std::abort();
    }
    // Setting the title from its own text keeps a prefix of it.
    const std::string title = record->titleUtf8();
    kestrel::TextureIniRecord copy;
    copy.setTitle(title);
    const std::string kept = copy.titleUtf8();
    if (title.compare(0, kept.size(), kept) != 0) {
        std::abort();
    }
    return 0;
}
