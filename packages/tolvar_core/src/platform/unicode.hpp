#pragma once
/// UTF-8 ⇄ UTF-16 conversion and white-space trimming, shared by the Windows calls (which speak
/// UTF-16) and the language parsing.

#include <string>
#include <string_view>

namespace tolvar {

/// Ill-formed input (stray continuation bytes, lone surrogates, overlong forms) becomes U+FFFD,
/// so a foreign-encoded text never stops a conversion.
std::u16string utf8ToUtf16(std::string_view utf8);
std::string utf16ToUtf8(std::u16string_view utf16);

/// Removes Unicode white space (the White_Space property, plus U+FEFF) from both ends.
std::string_view trimWhitespace(std::string_view utf8);
std::u16string_view trimWhitespace(std::u16string_view utf16);

}  // namespace tolvar
