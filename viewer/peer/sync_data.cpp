/*
 * Converts the fixed UTF-16 path field to and from UTF-8, reading only up to its terminator.
 */
#include "viewer/peer/sync_data.h"

#include "shared/utf16.h"

namespace kestrel {

std::string SyncData::pathUtf8() const {
    return utf16ToUtf8(terminatedView(path));
}

void SyncData::setPath(const std::string& utf8) {
    copyTerminated(utf8ToUtf16(utf8), path);
}

}  // namespace kestrel
