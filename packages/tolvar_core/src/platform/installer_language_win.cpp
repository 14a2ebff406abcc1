#include <windows.h>

#include <array>
#include <string>

#include "platform/installer_language.hpp"
#include "platform/win_library.hpp"
#include "platform/win_text.hpp"

namespace tolvar {

namespace {

using RegGetValueWFn = LSTATUS(WINAPI*)(HKEY, LPCWSTR, LPCWSTR, DWORD, LPDWORD, PVOID, LPDWORD);

constexpr std::string_view kKeyPrefix = "Software\\Tolvar\\";
constexpr const wchar_t* kValueName = L"InstallerLanguage";

std::optional<std::string> readRegistryValue(HKEY root, const std::wstring& keyPath) {
  try {
    // Looked up on each call: the library is loaded only for this read and freed right after.
    WinLibrary advapi(L"advapi32.dll");
    const auto regGetValue = advapi.function<RegGetValueWFn>("RegGetValueW");
    if (regGetValue == nullptr) return std::nullopt;
    std::array<char16_t, kInstallerLanguageBufferBytes / sizeof(char16_t)> buffer{};
    DWORD size = kInstallerLanguageBufferBytes;
    const LSTATUS status =
        regGetValue(root, keyPath.c_str(), kValueName, RRF_RT_REG_SZ, nullptr, buffer.data(), &size);
    if (status != ERROR_SUCCESS) return std::nullopt;
    return decodeRegistryString(buffer, size);
  } catch (...) {
    return std::nullopt;  // an allocation failing is as good as no value
  }
}

}  // namespace

std::optional<std::string> readInstallerLanguage(std::string_view appId) {
  std::wstring keyPath;
  try {
    keyPath = toWide(std::string(kKeyPrefix) + std::string(appId));
  } catch (...) {
    return std::nullopt;
  }
  if (auto value = readRegistryValue(HKEY_CURRENT_USER, keyPath)) return value;
  return readRegistryValue(HKEY_LOCAL_MACHINE, keyPath);
}

}  // namespace tolvar
