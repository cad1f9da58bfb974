#pragma once
// `kestrelview --check`: reads each named sculpt map (each image of a named
// folder), checks it, writes any sample pictures and prints the report on
// standard output. Needs no display and shows no dialog.

#include <string>
#include <vector>

#include "viewer/shell/check_report.h"
#include "viewer/shell/command_line.h"

namespace kestrel {

// The inputs with each folder replaced by its TGA, JPEG, BMP and PNG files in
// name order, each keeping the folder's stitching. A folder without any
// stays, so that it is reported.
std::vector<CliInput> expandCheckInputs(const std::vector<CliInput>& inputs);

// Where each input's sample picture goes: `out` itself for one map; else
// `out` with "-" and the map's file stem before its extension, plus "-" and
// the input's position (from 1) when an earlier map took that name.
std::vector<std::string> samplePicturePaths(const std::string& out,
                                            const std::vector<CliInput>& inputs);

// Reads and checks one map, writing its sample picture when `picturePath`
// is not empty (a failed write becomes the map's error).
CheckedMap checkMapFile(const CliInput& input, const std::string& picturePath);

// Runs the whole check; returns the exit status (checkExitStatus).
int runCheck(const CliOptions& options);

}  // namespace kestrel
