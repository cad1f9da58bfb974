// TGA decoder on arbitrary bytes.

#include "tests/fuzz/image_codec_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kestrel::fuzz::decodeAndRoundTrip(kestrel::tgaCodec(), data, size, true);
    return 0;
}
