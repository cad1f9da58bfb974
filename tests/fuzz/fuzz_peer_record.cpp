// The peer's inbox record and message packets on arbitrary bytes: a record
// decodes from exactly its own size and encodes back to the same bytes; the
// item checks never read past the record; a request packet decodes only
// from 32 bytes and encodes back to them.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/ipc/message_wire.h"
#include "shared/utf16.h"
#include "viewer/peer/sync_data_wire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    if (const auto request = kestrel::decodeRequest(bytes)) {
        const auto encoded = kestrel::encodeRequest(*request);
        if (size != encoded.size() || !std::equal(encoded.begin(), encoded.end(), data)) {
            std::abort();
        }
    }
    const auto record = kestrel::decodeSyncData(bytes);
    if (record.has_value() != (size == kestrel::kSyncDataBytes)) {
        std::abort();
    }
    if (!record) {
        return 0;
    }
    const auto encoded = kestrel::encodeSyncData(*record);
    if (!std::equal(encoded.begin(), encoded.end(), data)) {
        std::abort();
    }
    if (kestrel::peerItemFault(*record).empty()) {
        // A usable item has a path that ends inside the record.
        const auto path = kestrel::terminatedView(record->path);
        if (path.empty() || path.size() >= kestrel::kSyncPathUnits) {
            std::abort();
        }
        (void)record->pathUtf8();
    }
    return 0;
}
