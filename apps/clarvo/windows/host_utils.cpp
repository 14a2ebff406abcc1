#include "host_utils.hpp"

#include <windows.h>
// After windows.h: shellapi.h relies on its types.
#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <iostream>

#include "clarvo_engine.h"

namespace clarvo::host {

void OpenDebugConsole() {
  if (!AllocConsole()) return;
  if (std::freopen("CONOUT$", "w", stdout) == nullptr) _dup2(_fileno(stdout), 1);
  if (std::freopen("CONOUT$", "w", stderr) == nullptr) _dup2(_fileno(stdout), 2);
  std::ios::sync_with_stdio();
  ClarvoEngineResyncOutputStreams();
}

std::vector<std::string> CommandLineArguments() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv == nullptr) return {};
  std::vector<std::string> arguments;
  // Argument 0 is the program path, which the application has no use for.
  for (int i = 1; i < argc; ++i) arguments.push_back(ToUtf8(argv[i]));
  LocalFree(argv);
  return arguments;
}

std::string ToUtf8(const wchar_t* utf16_text) {
  if (utf16_text == nullptr) return {};
  // WC_ERR_INVALID_CHARS: an unpaired surrogate fails the conversion rather than becoming U+FFFD.
  const int target_length =
      WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16_text, -1, nullptr, 0, nullptr, nullptr);
  if (target_length <= 1) return {};  // failed, or only the terminator
  std::string utf8(static_cast<size_t>(target_length - 1), '\0');
  const int source_length = static_cast<int>(std::wcslen(utf16_text));
  const int converted = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16_text, source_length,
                                            utf8.data(), target_length - 1, nullptr, nullptr);
  if (converted == 0) return {};
  return utf8;
}

}  // namespace clarvo::host
