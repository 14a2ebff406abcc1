#pragma once
/// Opening an address in the user's web browser.

#include <string_view>

namespace tolvar {

/// Hands `url` to the system's opener (ShellExecuteW on Windows, xdg-open elsewhere) and returns once
/// it accepted the address. Throws StateError (platform/state_error.hpp) when it refused or could
/// not be started.
void openUrl(std::string_view url);

}  // namespace tolvar
