#pragma once
// The sculpt-map check as people and scripts read it: a text block per map
// (its verdict line first, the figures indented under it), a closing
// summary, the same in JSON, and the exit status that sums it up.

#include <string>
#include <vector>

#include "viewer/scene/sculpt_check.h"

namespace kestrel {

inline constexpr int kCheckAllOk = 0;
inline constexpr int kCheckWarnings = 1;
inline constexpr int kCheckUnusable = 2;

struct CheckedMap {
    std::string path;
    std::string error;        // why the file could not be read; empty when it was
    SculptCheck check;        // meaningful when error is empty
    std::string picturePath;  // where its sample picture went; empty for none
};

// 2 when any map is unusable or unreadable, else 1 when any has warnings, else 0.
int checkExitStatus(const std::vector<CheckedMap>& maps);

std::string checkReportText(const CheckedMap& map);
std::string checkSummaryText(const std::vector<CheckedMap>& maps);
std::string checkReportJson(const std::vector<CheckedMap>& maps);

}  // namespace kestrel
