/*
 * Resolves the peer link's section name and message directory from the environment, falling back
 * to the user's own defaults.
 */
#include "viewer/shell/peer_channels.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/ipc/message_directory.h"
#include "platform/ipc/shared_section.h"

namespace kestrel {
namespace {

std::string environmentOr(const char* name, std::string fallback) {
    const char* value = std::getenv(name);
    // An empty variable counts as unset and keeps the fallback.
    return value != nullptr && *value != '\0' ? std::string(value) : fallback;
}

}  // namespace

PeerChannelNames peerChannelNamesFromEnvironment() {
    return {environmentOr(kSectionNameVariable, sharedSectionName(geteuid())),
            environmentOr(kMessageDirectoryVariable, defaultMessageDirectory())};
}

}  // namespace kestrel
