#pragma once
/// Opening an address in the user's web browser.

#include <functional>
#include <string>
#include <string_view>

namespace tolvar {

/// Hands `url` to the system's opener (ShellExecuteW on Windows, xdg-open elsewhere) and returns once
/// it accepted the address. Throws StateError (platform/state_error.hpp) when it refused or could
/// not be started.
void openUrl(std::string_view url);

/// Like openUrl, but never waits for the opener: on POSIX xdg-open may keep a browser in the
/// foreground for as long as it runs. A failure found later is handed to `onFailure` (on another
/// thread); one found at once (the opener cannot be started) is handed to it before returning.
void openUrlDetached(std::string_view url, std::function<void(const std::string& message)> onFailure);

}  // namespace tolvar
