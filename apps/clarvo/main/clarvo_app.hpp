#pragma once
/// The program's identity and its entry point, which the host runs once Qt is up.

#include <memory>
#include <string>
#include <vector>

#include "app/app_spec.hpp"
#include "bootstrap.hpp"

namespace clarvo {

/// The one AppSpec of this program.
const tolvar::AppSpec& clarvoSpec();

/// The application's entry point: starts the frame's bootstrap with the AppSpec and the home page,
/// and lists the photos and folders named by `arguments` (analysed in the background; relative paths
/// against the working folder). Where this process is the user's first instance, later starts hand
/// their files to this window. Needs a QGuiApplication; the result owns everything that runs until
/// the window closes.
std::unique_ptr<tolvar::TolvarRunningApp> clarvoMain(const std::vector<std::string>& arguments = {});

/// The arguments as absolute native paths, in order; empty arguments and `file:` URLs of other
/// hosts are left out.
std::vector<std::string> argumentPaths(const std::vector<std::string>& arguments);

}  // namespace clarvo
