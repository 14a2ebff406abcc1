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

/// Thunar's custom actions file of the user: $XDG_CONFIG_HOME (or ~/.config) + "/Thunar/uca.xml".
std::string thunarActionsFile();

/// Adds the two entries of `ours` (a file of <action> elements, as installed with the package) to
/// the user's `userFile`, which starts as a copy of `systemFile` (Thunar's defaults) when the user has
/// none, so that no action the user saw goes missing. Entries already there (by their unique-id) are
/// left; the file is replaced whole. False when nothing could be written or read.
bool installThunarActions(const std::string& userFile, const std::string& systemFile,
                          const std::string& ours);

}  // namespace clarvo
