/*
 * Turns the user's app theme in the registry into a dark or light title bar. The setting is read
 * afresh on each call and the result goes through one process-wide function pointer, which calls
 * DWM unless it has been replaced.
 */
#include "title_bar_theme.hpp"

#include <dwmapi.h>

namespace clarvo::host {
namespace {

constexpr wchar_t kPersonalizeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr wchar_t kAppsUseLightThemeValue[] = L"AppsUseLightTheme";
// DWMWA_USE_IMMERSIVE_DARK_MODE: attribute 20 since Windows 10 20H1; older SDK headers lack the name.
constexpr DWORD kImmersiveDarkModeAttribute = 20;

void SetImmersiveDarkMode(HWND window, BOOL dark) {
  DwmSetWindowAttribute(window, kImmersiveDarkModeAttribute, &dark, sizeof(dark));
}

TitleBarDarkModeSetter g_setter = SetImmersiveDarkMode;

}  // namespace

std::optional<DWORD> ReadAppsUseLightTheme() {
  DWORD value = 0;
  DWORD size = sizeof(value);
  // The type filter makes the call fail for a value that is not a DWORD, so a wrong type and a
  // missing value both end as nullopt.
  const LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, kPersonalizeKey, kAppsUseLightThemeValue,
                                      RRF_RT_REG_DWORD, nullptr, &value, &size);
  if (status != ERROR_SUCCESS) return std::nullopt;
  return value;
}

void ApplyTitleBarTheme(HWND window) {
  const std::optional<DWORD> light = ReadAppsUseLightTheme();
  if (!light) return;
  g_setter(window, *light == 0 ? TRUE : FALSE);
}

TitleBarDarkModeSetter SetTitleBarDarkModeSetter(TitleBarDarkModeSetter setter) {
  TitleBarDarkModeSetter previous = g_setter;
  g_setter = setter;
  return previous;
}

}  // namespace clarvo::host
