#pragma once
/// The program's identity and its entry point, which the host runs once Qt is up.

#include <memory>

#include "app/app_spec.hpp"
#include "bootstrap.hpp"

namespace clarvo {

/// The one AppSpec of this program.
const tolvar::AppSpec& clarvoSpec();

/// The application's entry point: starts the frame's bootstrap with the AppSpec and the home page.
/// Needs a QGuiApplication; the result owns everything that runs until the window closes.
std::unique_ptr<tolvar::TolvarRunningApp> clarvoMain();

}  // namespace clarvo
