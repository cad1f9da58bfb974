#pragma once
// The windowed viewer is a module of its own, loaded only when a window is
// wanted: the headless command line (--output, --export-obj, --check...)
// then never loads Qt and the window system's libraries, which would cost
// every such run their loading and make every later library load slower.

#include <optional>
#include <string>

namespace kestrel {

// The module's file name and the one function it exports: the viewer's
// main, given the whole command line.
inline constexpr char kWindowModuleFile[] = "kestrelview-window.so";
inline constexpr char kWindowModuleEntry[] = "kestrelview_window_main";
using WindowModuleMain = int (*)(int argc, char** argv);

// Loads the module and runs the viewer in it, looking for it beside the
// program (a build folder), then in the installed library folder relative
// to the program. When neither loads, returns std::nullopt with the
// loader's reasons in `error`.
std::optional<int> runWindowModule(int argc, char** argv, std::string& error);

}  // namespace kestrel
