#pragma once
// Where the viewer's peer link lives: the shared section's name and the
// message directory. Both default to the user's own; the environment
// variables KESTREL_SECTION_NAME and KESTREL_MSG_DIR move them elsewhere, so
// that a test (or a second viewer) never meets the user's running viewer.

#include <string>

namespace kestrel {

inline constexpr const char* kSectionNameVariable = "KESTREL_SECTION_NAME";
inline constexpr const char* kMessageDirectoryVariable = "KESTREL_MSG_DIR";

struct PeerChannelNames {
    std::string sectionName;
    std::string messageDirectory;
};

// The names from the environment; an unset or empty variable keeps the default.
PeerChannelNames peerChannelNamesFromEnvironment();

}  // namespace kestrel
