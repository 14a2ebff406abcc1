/*
 * Turns untrusted UTF-8 into text that is harmless to display. visibleText walks the input, taking
 * one sequence at a time from decodeUtf8 and asking actsOnText whether to spell it out. Other
 * valid sequences are copied byte for byte.
 */
#include "visible_text.hpp"

#include <cstdio>
#include <optional>
#include <utility>

namespace clarvo {

std::optional<std::pair<char32_t, std::size_t>> decodeUtf8(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return std::pair{char32_t{lead}, std::size_t{1}};
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || lead > 0xF4 || text.size() < length) return std::nullopt;
  // Keeps the lead's payload bits: E2 82 AC has length 3, so 0xE2 & 0x0F gives 2, and the
  // continuation bytes make 0x20AC.
  char32_t value = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return std::nullopt;
    value = value << 6 | (byte(i) & 0x3F);
  }
  // Indexed by length; C0 80 decodes to 0, below 0x80, and is refused as overlong.
  constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < kSmallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
    return std::nullopt;
  return std::pair{value, length};
}

bool actsOnText(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F || c == 0x2028 ||
         c == 0x2029 || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

std::string visibleText(std::string_view text, std::string_view invalid) {
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto decoded = decodeUtf8(text.substr(i));
    if (!decoded) {
      shown += invalid;
      // Skips one byte only, so a valid character after a broken lead still shows.
      ++i;
      continue;
    }
    if (actsOnText(decoded->first)) {
      char mark[12];
      std::snprintf(mark, sizeof mark, "[U+%04X]", static_cast<unsigned>(decoded->first));
      shown += mark;
    } else {
      shown.append(text, i, decoded->second);
    }
    i += decoded->second;
  }
  return shown;
}

}  // namespace clarvo
