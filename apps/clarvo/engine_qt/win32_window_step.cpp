/*
 * Titles, sizes, places, shows and cloaks a top-level window with plain Win32 calls.
 * ApplyWindowStep leaves a subclass procedure on the window, so the minimum size outlasts the call
 * and is rescaled to the window's current DPI at each query. A window put up by ShowCloaked stays
 * unseen until Uncloak runs.
 */
#include "win32_window_step.hpp"

#include <commctrl.h>
#include <dwmapi.h>

#include <algorithm>

namespace clarvo::qt_engine {
namespace {

// With the same procedure and id, a repeated step replaces the stored minimum instead of adding a
// second subclass.
constexpr UINT_PTR kMinimumSizeSubclass = 1;

int Scaled(int value, UINT dpi) {
  return MulDiv(value, static_cast<int>(dpi), 96);
}

// The minimum size, packed into the subclass's data, in device-independent pixels.
LRESULT CALLBACK EnforceMinimumSize(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                    DWORD_PTR data) {
  if (message == WM_GETMINMAXINFO) {
    // Defaults are filled in first, so the minimum written below has the last word.
    const LRESULT result = DefSubclassProc(window, message, wparam, lparam);
    const UINT dpi = GetDpiForWindow(window);
    auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
    info->ptMinTrackSize.x = Scaled(LOWORD(data), dpi);
    info->ptMinTrackSize.y = Scaled(HIWORD(data), dpi);
    return result;
  }
  if (message == WM_NCDESTROY) RemoveWindowSubclass(window, EnforceMinimumSize, kMinimumSizeSubclass);
  return DefSubclassProc(window, message, wparam, lparam);
}

}  // namespace

void ApplyWindowStep(HWND window, const Win32WindowStep& step) {
  if (!window) return;
  SetWindowTextW(window, step.title.c_str());
  // Each side gets 16 bits: clamping turns 70000 into 65535, where a bare cast would wrap to 4464.
  const DWORD minimum = MAKELONG(static_cast<WORD>(std::clamp(step.min_width, 0, 0xFFFF)),
                                 static_cast<WORD>(std::clamp(step.min_height, 0, 0xFFFF)));
  SetWindowSubclass(window, EnforceMinimumSize, kMinimumSizeSubclass, minimum);

  const UINT dpi = GetDpiForWindow(window);
  const int width = Scaled(std::max(step.width, step.min_width), dpi);
  const int height = Scaled(std::max(step.height, step.min_height), dpi);
  UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
  int x = 0;
  int y = 0;
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  if (step.centre && GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor)) {
    const RECT& area = monitor.rcWork;
    // A 1100-pixel window on a 1920-pixel work area starts 410 from its left edge; one wider than
    // the area starts at the edge.
    x = area.left + std::max(0, static_cast<int>(area.right - area.left) - width) / 2;
    y = area.top + std::max(0, static_cast<int>(area.bottom - area.top) - height) / 2;
  } else {
    // Also taken when the monitor query fails, so x and y of 0 are never applied by mistake.
    flags |= SWP_NOMOVE;
  }
  SetWindowPos(window, nullptr, x, y, width, height, flags);
}

void ShowAndFocusWindow(HWND window) {
  if (!window) return;
  ShowWindow(window, SW_SHOWNORMAL);
  SetForegroundWindow(window);
}

bool ShowCloaked(HWND window) {
  if (!window || IsWindowVisible(window)) return false;
  const BOOL cloak = TRUE;
  // Cloaked before it is shown, or the undrawn window would flash up.
  DwmSetWindowAttribute(window, DWMWA_CLOAK, &cloak, sizeof cloak);
  ShowWindow(window, SW_SHOWNOACTIVATE);
  return true;
}

void Uncloak(HWND window) {
  if (!window) return;
  const BOOL cloak = FALSE;
  DwmSetWindowAttribute(window, DWMWA_CLOAK, &cloak, sizeof cloak);
}

HWND HostWindowOf(HWND child) {
  if (!child) return nullptr;
  const HWND root = GetAncestor(child, GA_ROOT);
  // GA_ROOT gives a top-level window itself, which is not a host.
  return root && root != child ? root : nullptr;
}

}  // namespace clarvo::qt_engine
