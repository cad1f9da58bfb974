#pragma once
// The records of the peer program's items that the viewer holds (the
// "syncList"): filled by the peer link and by loading a project, looked up
// by path when a sculpt map is loaded. Sculpt images built from a record
// point into it, so a record outlives the images that use it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "viewer/peer/sync_data.h"

namespace kestrel {

class PeerRecords {
public:
    using List = std::vector<std::unique_ptr<SyncData>>;

    List& syncList() { return syncList_; }
    const List& syncList() const { return syncList_; }

    // Index of the first record whose path equals `path` ignoring case, or -1.
    int32_t findSyncIndex(const std::string& path) const;
    // The record of findSyncIndex, or nullptr.
    const SyncData* findByPath(const std::string& path) const;

    void add(const SyncData& record) { syncList_.push_back(std::make_unique<SyncData>(record)); }
    // Only once no image points into the records any more.
    void clear() { syncList_.clear(); }

private:
    List syncList_;
};

}  // namespace kestrel
