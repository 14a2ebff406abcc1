#pragma once
/// The one-window rule of the application the host runs, asked before any window exists.

#include <string>
#include <vector>

namespace clarvo::host {

/// Passes the start's arguments to the window already open in this session, when the application
/// keeps one window per session and one answers. True when that window took them: this start then
/// ends with exit code 0 and opens nothing.
bool HandOverToRunningWindow(const std::vector<std::string>& arguments);

}  // namespace clarvo::host
