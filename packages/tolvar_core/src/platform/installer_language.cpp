/*
 * Turns the raw contents of a registry string into trimmed UTF-8, bounding the length before it
 * looks at the text.
 */
#include "platform/installer_language.hpp"

#include <algorithm>

#include "platform/unicode.hpp"

namespace tolvar {

namespace {
constexpr std::uint32_t kUnitBytes = 2;  // UTF-16
}

std::optional<std::string> decodeRegistryString(std::span<const char16_t> buffer, std::uint32_t sizeBytes) {
  if (sizeBytes < kUnitBytes) return std::nullopt;
  std::u16string_view text(buffer.data(), std::min<std::size_t>(sizeBytes / kUnitBytes, buffer.size()));
  // Without a NUL, find gives npos and substr keeps the whole text.
  text = text.substr(0, text.find(u'\0'));
  return utf16ToUtf8(trimWhitespace(text));
}

}  // namespace tolvar
