#pragma once
/// "Show in folder": the desktop's file manager opened at a file, with the file selected where the
/// platform allows. Never waits for the file manager.

#include <string>

#include <QString>

namespace clarvo {

/// Asks the file manager to show `path`; a platform that cannot select a file opens its folder.
void showFileInFolder(const std::string& path);

/// The address the file manager is given for `path`: every byte of the name kept, even where it is
/// not valid text.
QString fileManagerAddress(const std::string& path);

}  // namespace clarvo
