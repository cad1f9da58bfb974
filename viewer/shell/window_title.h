#pragma once
// The main window's title: "krv - Untitled" until a project has been saved
// or loaded, then "krv - " and the project's file name.

#include <string>

namespace kestrel {

std::string windowTitleFor(const std::string& projectPath);

}  // namespace kestrel
