#pragma once
/// What the window-manager plug-in does to the host's top-level window on Windows. Plain Win32, no
/// Qt, so that the Windows lane tests it without a Qt for mingw.

#include <windows.h>

#include <string>

namespace clarvo::qt_engine {

struct Win32WindowStep {
  /// Sizes in device-independent pixels (96 dpi); the window's DPI scales them.
  int width = 0;
  int height = 0;
  int min_width = 0;
  int min_height = 0;
  std::wstring title;
  bool centre = true;
};

/// Titles and sizes `window`, centres it on its monitor's work area (never past the top-left
/// corner) and keeps it from being made smaller than the minimum size from then on.
void ApplyWindowStep(HWND window, const Win32WindowStep& step);

/// Shows `window` and brings it to the foreground with the keyboard focus.
void ShowAndFocusWindow(HWND window);

/// Puts a hidden top-level window on the screen without showing it: cloaked by the desktop
/// compositor and not activated. Windows paints the children of a visible window only, and Qt draws
/// its first frame into the view only once the view is painted. Returns false (and does nothing)
/// when the window is already visible.
bool ShowCloaked(HWND window);

/// Ends ShowCloaked's cloaking: the window appears as it is drawn now.
void Uncloak(HWND window);

/// The top-level window that holds `child` as content, or null while `child` is top-level itself.
HWND HostWindowOf(HWND child);

}  // namespace clarvo::qt_engine
