#pragma once
// The directory that holds the message endpoints of one user's programs.
// Only that user may reach it: anyone who can connect to an endpoint can
// make the program act.

#include <string>

namespace kestrel {

// $XDG_RUNTIME_DIR/kestrel-msg, or /tmp/kestrel-msg-<uid> without it.
std::string defaultMessageDirectory();

// Creates `path` with mode 0700 when it is missing, then checks that it is a
// directory (not a link to one) owned by this user that group and others
// cannot reach. False with `error` set otherwise.
bool prepareMessageDirectory(const std::string& path, std::string& error);

}  // namespace kestrel
