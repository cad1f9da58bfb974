/*
 * Finds a record by comparing paths case-insensitively in UTF-16: the wanted path is converted
 * once, each stored path only up to its terminator, and the first match wins.
 */
#include "viewer/peer/peer_records.h"

#include "shared/text_case.h"
#include "shared/utf16.h"

namespace kestrel {

int32_t PeerRecords::findSyncIndex(const std::string& path) const {
    const std::wstring wanted = lowerCaseForComparing(utf8ToUtf16(path));
    for (size_t i = 0; i < syncList_.size(); ++i) {
        if (lowerCaseForComparing(terminatedView(syncList_[i]->path)) == wanted) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

const SyncData* PeerRecords::findByPath(const std::string& path) const {
    const int32_t index = findSyncIndex(path);
    // A negative index means no match.
    return index < 0 ? nullptr : syncList_[static_cast<size_t>(index)].get();
}

}  // namespace kestrel
