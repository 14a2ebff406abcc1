#include "analytics/open_url_win.hpp"

#include <cstdint>
#include <string>

#include "analytics/open_url.hpp"
#include "platform/state_error.hpp"
#include "platform/win_library.hpp"
#include "platform/win_text.hpp"

namespace tolvar {

namespace {

constexpr std::intptr_t kLastShellError = 32;  // ShellExecuteW's results up to 32 are error codes

}  // namespace

void openUrlThrough(ShellExecuteWFn shellExecute, std::string_view url) {
  const std::wstring wideUrl = toWide(url);
  const HINSTANCE result = shellExecute(nullptr, L"open", wideUrl.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  const auto code = reinterpret_cast<std::intptr_t>(result);
  if (code <= kLastShellError)
    throw StateError("ShellExecuteW failed for \"" + std::string(url) + "\" (code " + std::to_string(code) +
                     ")");
}

void openUrl(std::string_view url) {
  // Looked up on each call: the library is loaded only for this call and freed right after.
  WinLibrary shell32(L"shell32.dll");
  const auto shellExecute = shell32.function<ShellExecuteWFn>("ShellExecuteW");
  if (shellExecute == nullptr) throw StateError("ShellExecuteW is not available in shell32.dll");
  openUrlThrough(shellExecute, url);
}

void openUrlDetached(std::string_view url, std::function<void(const std::string&)> onFailure) {
  // ShellExecuteW returns once the shell has taken the address; it does not wait for the browser.
  try {
    openUrl(url);
  } catch (const std::exception& e) {
    if (onFailure) onFailure(e.what());
  }
}

}  // namespace tolvar
