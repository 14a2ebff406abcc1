#pragma once
/// The Linux runner: opens the program through the engine interface, as the Windows host does, with
/// the engine's view as the top-level window.

#include <functional>
#include <string>
#include <vector>

#include "clarvo_engine.h"

namespace clarvo::linux_host {

/// The window's default size in device-independent pixels, before scaling to the screen's DPI.
inline constexpr int kDefaultWidth = 1280;
inline constexpr int kDefaultHeight = 720;

/// `value` at `dpi` (96 is 100 %), truncated as the Windows host does.
int ScaleToDpi(int value, unsigned dpi);

/// Seen by tests: called right after the view has been shown on its first frame.
struct HostObserver {
  std::function<void(ClarvoViewControllerRef controller)> first_frame_shown;
};

/// Creates the engine with `arguments` for the entry point, a view of the DPI-scaled default size,
/// registers the native plug-ins, shows the view on its first frame and runs until it is closed.
/// Returns the process exit code: 0 after the window closed, 1 when the engine or its view cannot be
/// made or the application could not start.
int RunHost(const std::vector<std::string>& arguments, const HostObserver& observer = {});

}  // namespace clarvo::linux_host
