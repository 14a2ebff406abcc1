#include <windows.h>

#include <vector>

#include "platform/environment.hpp"
#include "platform/unicode.hpp"
#include "platform/win_text.hpp"

namespace tolvar {

namespace {
// Only when GetTempPathW itself fails; every Windows install has this folder.
constexpr const char* kFallbackTempDirectory = "C:\\Windows\\Temp\\";
}  // namespace

std::optional<std::string> readEnvironment(std::string_view name) {
  const std::wstring wideName = toWide(name);
  std::vector<wchar_t> buffer(1);
  for (;;) {
    // A missing variable and an empty one both give 0; only the error code tells them apart.
    SetLastError(ERROR_SUCCESS);
    const DWORD result =
        GetEnvironmentVariableW(wideName.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
    if (result == 0) {
      if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::string();
    }
    if (result < buffer.size()) return fromWide(std::wstring_view(buffer.data(), result));
    buffer.resize(result);  // too small: `result` is the size needed, NUL included
  }
}

std::string systemTempDirectory() {
  wchar_t buffer[MAX_PATH + 1] = {};
  const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
  if (length == 0 || length > MAX_PATH) return kFallbackTempDirectory;
  return fromWide(std::wstring_view(buffer, length));
}

}  // namespace tolvar
