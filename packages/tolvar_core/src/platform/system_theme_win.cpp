/*
 * Reads the current user's theme setting from the registry, through a function looked up in
 * advapi32.dll at run time; a missing library, function or value gives no answer.
 */
#include <windows.h>

#include "platform/system_theme.hpp"
#include "platform/win_library.hpp"

namespace tolvar {

namespace {
using RegGetValueWFn = LSTATUS(WINAPI*)(HKEY, LPCWSTR, LPCWSTR, DWORD, LPDWORD, PVOID, LPDWORD);
constexpr const wchar_t* kPersonalizeKey =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
}  // namespace

std::optional<bool> systemPrefersDark() {
  WinLibrary advapi(L"advapi32.dll");
  const auto regGetValue = advapi.function<RegGetValueWFn>("RegGetValueW");
  if (regGetValue == nullptr) return std::nullopt;
  DWORD value = 1;
  DWORD size = sizeof(value);
  if (regGetValue(HKEY_CURRENT_USER, kPersonalizeKey, L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value,
                  &size) != ERROR_SUCCESS)
    return std::nullopt;
  // The setting says whether light is in use, so the sense is turned round: 0 gives true (dark),
  // and other numbers give false.
  return value == 0;
}

}  // namespace tolvar
