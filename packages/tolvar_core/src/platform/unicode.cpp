/*
 * Converts between UTF-8 and UTF-16 and trims white space by way of single code points. The
 * decoders take one code point off the front or the back of a view and say how many units it used;
 * the converters and the trimming loop then drop that many and go on. The decoders index into the
 * view without a check, so callers must pass a non-empty one. A length of at least 1 is what makes
 * the loops end.
 */
#include "platform/unicode.hpp"

namespace tolvar {

namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kMaxCodePoint = 0x10FFFF;
constexpr char32_t kSurrogateFirst = 0xD800;
constexpr char32_t kSurrogateLast = 0xDFFF;

bool isSurrogate(char32_t c) {
  return c >= kSurrogateFirst && c <= kSurrogateLast;
}

struct Decoded {
  char32_t codePoint;
  std::size_t length;  // bytes or code units consumed, at least 1
};

// One code point from the front of `s`; ill-formed sequences consume one byte and give U+FFFD.
Decoded decodeUtf8(std::string_view s) {
  const auto b0 = static_cast<unsigned char>(s[0]);
  if (b0 < 0x80) return {b0, 1};
  std::size_t length = 0;
  char32_t c = 0;
  char32_t minimum = 0;  // rejects overlong forms
  if ((b0 & 0xE0) == 0xC0) {
    length = 2, c = b0 & 0x1F, minimum = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    length = 3, c = b0 & 0x0F, minimum = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    length = 4, c = b0 & 0x07, minimum = 0x10000;
  } else {
    return {kReplacement, 1};
  }
  // A sequence cut off by the end of the text costs only its first byte; the bytes after it are
  // decoded afresh.
  if (length > s.size()) return {kReplacement, 1};
  for (std::size_t i = 1; i < length; ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if ((b & 0xC0) != 0x80) return {kReplacement, 1};
    // Each continuation byte adds six bits. For E2 82 AC, c goes from 0x2 to 0x82 and then to
    // 0x20AC, the euro sign.
    c = (c << 6) | (b & 0x3F);
  }
  // C0 80 would decode to 0, below the two-byte minimum of 0x80, and is refused as overlong.
  // Surrogates and values above 0x10FFFF are not valid in UTF-8 either.
  if (c < minimum || c > kMaxCodePoint || isSurrogate(c)) return {kReplacement, 1};
  return {c, length};
}

Decoded decodeUtf16(std::u16string_view s) {
  const char32_t u0 = s[0];
  if (!isSurrogate(u0)) return {u0, 1};
  // A low half with no high half before it, or a high half at the end of the text, stands alone
  // and is replaced.
  if (u0 >= 0xDC00 || s.size() < 2) return {kReplacement, 1};
  const char32_t u1 = s[1];
  if (u1 < 0xDC00 || u1 > kSurrogateLast) return {kReplacement, 1};
  // Each half carries ten bits. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
  return {0x10000 + ((u0 - kSurrogateFirst) << 10) + (u1 - 0xDC00), 2};
}

// The code point that ends `s`, and its length; walks back over continuation bytes.
Decoded decodeLastUtf8(std::string_view s) {
  constexpr std::size_t kMaxSequence = 4;
  std::size_t start = s.size() - 1;
  while (start > 0 && s.size() - start < kMaxSequence &&
         (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80)
    --start;
  const Decoded d = decodeUtf8(s.substr(start));
  // The sequence found must reach exactly to the end. For 41 80 the walk stops at 41, which
  // decodes with length 1 and leaves 80 over, so the last byte counts as ill-formed on its own.
  if (start + d.length != s.size()) return {kReplacement, 1};
  return d;
}

Decoded decodeLastUtf16(std::u16string_view s) {
  if (s.size() >= 2) {
    // Length 2 comes back only for a true surrogate pair; otherwise the last unit is decoded by
    // itself below.
    const Decoded d = decodeUtf16(s.substr(s.size() - 2));
    if (d.length == 2) return d;
  }
  return decodeUtf16(s.substr(s.size() - 1));
}

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void appendUtf16(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out += static_cast<char16_t>(c);
  } else {
    // The reverse of the pair decoding: 0x1F600 becomes 0xF600, whose upper bits give D83D and
    // whose lower ten give DE00.
    c -= 0x10000;
    out += static_cast<char16_t>(kSurrogateFirst + (c >> 10));
    out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  }
}

bool isWhitespace(char32_t c) {
  switch (c) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

// Works for both encodings through the decoders passed in. The result is a view into the caller's
// text, so that text must outlive it. Ill-formed input decodes to U+FFFD, which is not white
// space, and so stops the trimming.
template <class View, class DecodeFirst, class DecodeLast>
View trim(View s, DecodeFirst first, DecodeLast last) {
  while (!s.empty()) {
    const Decoded d = first(s);
    if (!isWhitespace(d.codePoint)) break;
    s.remove_prefix(d.length);
  }
  while (!s.empty()) {
    const Decoded d = last(s);
    if (!isWhitespace(d.codePoint)) break;
    s.remove_suffix(d.length);
  }
  return s;
}

}  // namespace

std::u16string utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  // Enough for the whole result: one to three bytes give one unit, and four bytes give two.
  out.reserve(utf8.size());
  while (!utf8.empty()) {
    const Decoded d = decodeUtf8(utf8);
    appendUtf16(out, d.codePoint);
    utf8.remove_prefix(d.length);
  }
  return out;
}

std::string utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  // Only a lower bound, as one unit can need up to three bytes; the string grows when it must.
  out.reserve(utf16.size());
  while (!utf16.empty()) {
    const Decoded d = decodeUtf16(utf16);
    appendUtf8(out, d.codePoint);
    utf16.remove_prefix(d.length);
  }
  return out;
}

std::string_view trimWhitespace(std::string_view utf8) {
  return trim(utf8, decodeUtf8, decodeLastUtf8);
}

std::u16string_view trimWhitespace(std::u16string_view utf16) {
  return trim(utf16, decodeUtf16, decodeLastUtf16);
}

}  // namespace tolvar
