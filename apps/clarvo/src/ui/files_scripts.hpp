#pragma once
/// GNOME Files reads no system-wide menu entries, only the user's scripts: the window puts the two
/// "Remove metadata" entries there on request, as small scripts that start this program.

#include <string>

namespace clarvo {

/// The scripts folder of GNOME Files: $XDG_DATA_HOME (or ~/.local/share) + "/nautilus/scripts";
/// empty when neither is known.
std::string filesScriptsFolder();

/// Writes "Remove metadata/Save clean copies" and "Remove metadata/Replace originals" under
/// `scriptsFolder`, executable, each running `program` with its option and the chosen files.
/// Replaces earlier ones; false when they could not be written.
bool installFilesScripts(const std::string& scriptsFolder, const std::string& program);

}  // namespace clarvo
