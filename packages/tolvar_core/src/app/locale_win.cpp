/*
 * Asks Windows for the user's locale name and converts it from wide text.
 */
#include <windows.h>

#include "app/locale.hpp"
#include "platform/win_text.hpp"

namespace tolvar {

std::optional<std::string> systemLocaleName() {
  wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
  const int length = GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH);
  if (length <= 1) return std::nullopt;  // the count includes the terminating NUL
  // For "de-DE" the count is 6, so 5 characters are kept.
  return fromWide(std::wstring_view(name, static_cast<std::size_t>(length - 1)));
}

}  // namespace tolvar
