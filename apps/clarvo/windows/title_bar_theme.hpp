#pragma once
/// Dark or light title bar, following the user's Windows app theme.

#include <windows.h>

#include <optional>

namespace clarvo::host {

/// The DWORD "AppsUseLightTheme" of the user's personalisation settings: 0 for dark apps, anything
/// else for light; nothing when it is missing or not a DWORD.
std::optional<DWORD> ReadAppsUseLightTheme();

/// Gives `window` a dark title bar when the user's apps are dark and a light one otherwise. Without a
/// readable setting the title bar keeps the system default.
void ApplyTitleBarTheme(HWND window);

/// What `ApplyTitleBarTheme` uses to set the window's immersive dark mode.
using TitleBarDarkModeSetter = void (*)(HWND window, BOOL dark);

/// Replaces the setter (tests observe the calls through it; wine's DWM accepts the attribute but
/// shows nothing). Returns the previous one.
TitleBarDarkModeSetter SetTitleBarDarkModeSetter(TitleBarDarkModeSetter setter);

}  // namespace clarvo::host
