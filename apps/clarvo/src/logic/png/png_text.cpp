#include "png_text.hpp"

#include <algorithm>
#include <array>

#include "inflate.hpp"

namespace clarvo {
namespace {

constexpr std::string_view kXmpKeyword = "XML:com.adobe.xmp";
constexpr std::string_view kRawProfilePrefix = "Raw profile type ";
// Compressed text is inflated up to the largest raw profile in hex (two digits a byte, and a line
// break every 72) ...
constexpr std::size_t kMaxInflated = kMaxRawProfileBytes * 2 + kMaxRawProfileBytes / 36 + 256;
// ... and no further than text expands: a stream that grows a hundredfold is a bomb, not text.
constexpr std::size_t kMaxExpansion = 100;
// The length line of a raw profile: a count of bytes, not a novel.
constexpr std::size_t kMaxLengthDigits = 12;

std::string_view asText(ByteSpan bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::optional<std::string> inflated(std::string_view stream) {
  return detail::inflateZlib(ByteSpan(reinterpret_cast<const std::uint8_t*>(stream.data()), stream.size()),
                             {kMaxInflated, kMaxExpansion});
}

bool isSpace(char c) {
  return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<PngText> parsePngText(std::string_view type, ByteSpan data) {
  const std::string_view all = asText(data);
  const std::size_t zero = all.find('\0');
  if (zero == std::string_view::npos) return std::nullopt;
  PngText out{std::string(all.substr(0, zero)), std::nullopt};
  const std::string_view rest = all.substr(zero + 1);
  if (type == "tEXt") {
    out.text = std::string(rest);
  } else if (type == "zTXt") {
    // A method byte (0: zlib), then the stream.
    if (!rest.empty() && rest[0] == 0) out.text = inflated(rest.substr(1));
  } else if (type == "iTXt") {
    // Compression flag, method, language tag, translated keyword, then the text.
    if (rest.size() < 2) return out;
    const std::size_t languageEnd = rest.find('\0', 2);
    if (languageEnd == std::string_view::npos) return out;
    const std::size_t translatedEnd = rest.find('\0', languageEnd + 1);
    if (translatedEnd == std::string_view::npos) return out;
    const std::string_view value = rest.substr(translatedEnd + 1);
    if (rest[0] == 0)
      out.text = std::string(value);
    else if (rest[1] == 0)
      out.text = inflated(value);
  } else {
    return std::nullopt;
  }
  return out;
}

bool isRawProfileKeyword(std::string_view keyword) {
  return keyword.starts_with(kRawProfilePrefix);
}

PngTextMetadata pngTextMetadataOf(std::string_view keyword) {
  if (keyword == kXmpKeyword) return PngTextMetadata::xmp;
  if (!isRawProfileKeyword(keyword)) return PngTextMetadata::none;
  const std::string_view name = keyword.substr(kRawProfilePrefix.size());
  const auto is = [&](std::string_view what) {
    return std::ranges::equal(name, what, [](char a, char b) { return (a | 0x20) == (b | 0x20); });
  };
  if (is("exif") || is("app1")) return PngTextMetadata::exif;
  if (is("iptc") || is("8bim")) return PngTextMetadata::iptc;
  if (is("xmp")) return PngTextMetadata::xmp;
  return PngTextMetadata::none;
}

std::optional<Bytes> decodeRawProfile(std::string_view text) {
  std::size_t pos = 0;
  const auto skipSpace = [&] {
    while (pos < text.size() && isSpace(text[pos])) ++pos;
  };
  // The name, on a line of its own after any leading white space.
  skipSpace();
  while (pos < text.size() && !isSpace(text[pos])) ++pos;
  skipSpace();
  std::size_t length = 0, digits = 0;
  for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
    if (++digits > kMaxLengthDigits) return std::nullopt;
    length = length * 10 + static_cast<std::size_t>(text[pos] - '0');
  }
  if (digits == 0 || length == 0) return std::nullopt;
  const std::size_t wanted = std::min(length, kMaxRawProfileBytes);
  Bytes out;
  out.reserve(std::min(wanted, text.size() / 2));
  int high = -1;
  for (; pos < text.size() && out.size() < wanted; ++pos) {
    const char c = text[pos];
    if (isSpace(c)) continue;
    const int v = hexValue(c);
    if (v < 0) return std::nullopt;
    if (high < 0) {
      high = v;
    } else {
      out.push_back(static_cast<std::uint8_t>(high << 4 | v));
      high = -1;
    }
  }
  // A profile cut short still says what it held as far as it goes.
  if (out.empty()) return std::nullopt;
  return out;
}

}  // namespace clarvo
