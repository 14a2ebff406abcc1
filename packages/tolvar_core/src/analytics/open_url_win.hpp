#pragma once
/// The Windows opener with a replaceable shell function, so tests never start a browser.
/// Include only from Windows code.

#include <windows.h>

#include <string_view>

namespace tolvar {

using ShellExecuteWFn = HINSTANCE(WINAPI*)(HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, INT);

/// Calls `shellExecute` as openUrl does with the real one; a result of 32 or less throws StateError
/// "ShellExecuteW failed for \"<url>\" (code <n>)".
void openUrlThrough(ShellExecuteWFn shellExecute, std::string_view url);

}  // namespace tolvar
