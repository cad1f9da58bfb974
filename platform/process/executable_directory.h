#pragma once
// Where the running program's executable lives; the viewer finds the capture
// tool and "texture.ini" beside itself.

#include <string>

namespace kestrel {

// The directory of /proc/self/exe with symbolic links resolved, without a
// trailing separator; empty when it cannot be read.
std::string executableDirectory();

}  // namespace kestrel
