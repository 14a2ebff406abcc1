#pragma once
/// UTF-8 ⇄ wide text for Windows calls (wchar_t is UTF-16 there). Include only from *_win.cpp.

#include <string>
#include <string_view>

#include "platform/unicode.hpp"

namespace tolvar {

inline std::wstring toWide(std::string_view utf8) {
  const std::u16string u16 = utf8ToUtf16(utf8);
  return std::wstring(u16.begin(), u16.end());
}

inline std::string fromWide(std::wstring_view wide) {
  return utf16ToUtf8(std::u16string(wide.begin(), wide.end()));
}

}  // namespace tolvar
