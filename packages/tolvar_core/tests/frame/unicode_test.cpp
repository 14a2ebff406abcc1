/*
 * Checks the conversions between UTF-8 and UTF-16, the trimming of white space and the decoding of
 * a registry string from a fixed buffer. The decoder builds on the other two: it takes as many
 * units as the byte size allows, stops at the first NUL, and returns trimmed UTF-8.
 */
#include "platform/unicode.hpp"

#include <gtest/gtest.h>

#include "platform/installer_language.hpp"

namespace tolvar {
namespace {

TEST(Unicode, RoundTripsEveryPlane) {
  // Characters of one, two, three and four UTF-8 bytes; the last needs two units in UTF-16.
  const std::string text = "a\u00E9\u65E5\U0001F600";
  EXPECT_EQ(utf8ToUtf16(text), u"a\u00E9\u65E5\U0001F600");
  EXPECT_EQ(utf16ToUtf8(utf8ToUtf16(text)), text);
}

TEST(Unicode, IllFormedInputBecomesReplacementCharacters) {
  // The literal is split because b is a hexadecimal digit and would otherwise join the \xFF
  // escape.
  EXPECT_EQ(utf8ToUtf16("a\xFF"
                        "b"),
            u"a\uFFFDb");
  // Each rejected byte gives one replacement character here, so the number of bytes sets the
  // length of the result.
  EXPECT_EQ(utf8ToUtf16("\xC0\xAF"), u"\uFFFD\uFFFD");            // overlong '/'
  EXPECT_EQ(utf8ToUtf16("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD");  // encoded surrogate
  EXPECT_EQ(utf8ToUtf16("\xE6\x97"), u"\uFFFD\uFFFD");            // cut short
  // A surrogate without its partner is replaced, and the ordinary unit after it is kept.
  EXPECT_EQ(utf16ToUtf8(std::u16string(1, u'\xD800') + u"x"), "\uFFFDx");
  EXPECT_EQ(utf16ToUtf8(std::u16string(1, u'\xDC00')), "\uFFFD");
}

TEST(Unicode, TrimsUnicodeWhiteSpaceAtBothEnds) {
  EXPECT_EQ(trimWhitespace(std::string_view(" \t\u00A0de DE\u3000\n")), "de DE");
  // The byte order mark counts as white space for trimming.
  EXPECT_EQ(trimWhitespace(std::u16string_view(u"\uFEFF ru ")), u"ru");
  EXPECT_EQ(trimWhitespace(std::string_view("   ")), "");
  EXPECT_EQ(trimWhitespace(std::string_view("x\xA0")), "x\xA0");  // a lone byte is not white space
}

TEST(DecodeRegistryString, FollowsTheSizeCell) {
  std::array<char16_t, 64> buffer{};
  const std::u16string value = u" russian ";
  std::copy(value.begin(), value.end(), buffer.begin());
  // Nine units and the NUL make 20 bytes.
  const auto bytesWithNul = static_cast<std::uint32_t>((value.size() + 1) * 2);
  EXPECT_EQ(decodeRegistryString(buffer, bytesWithNul), "russian");
  // Sizes 0 and 1 hold no whole unit and read as absent, unlike the empty text that 2 bytes give.
  EXPECT_EQ(decodeRegistryString(buffer, 0), std::nullopt);
  EXPECT_EQ(decodeRegistryString(buffer, 1), std::nullopt);
  EXPECT_EQ(decodeRegistryString(buffer, 2), "");            // one unit: the blank
  EXPECT_EQ(decodeRegistryString(buffer, 7), "ru");          // odd sizes round down: " ru"
  // 5000 bytes would be 2500 units, but reading is held to the 64 in the buffer.
  EXPECT_EQ(decodeRegistryString(buffer, 5000), "russian");  // never past the buffer
}

TEST(DecodeRegistryString, CutsAtTheFirstNul) {
  std::array<char16_t, 64> buffer{};
  buffer.fill(u'x');
  buffer[2] = u'\0';
  EXPECT_EQ(decodeRegistryString(buffer, 128), "xx");
  buffer[2] = u'y';
  // With no NUL anywhere, all 64 units count: 2 + 1 + 61.
  EXPECT_EQ(decodeRegistryString(buffer, 128), std::string(2, 'x') + "y" + std::string(61, 'x'));
}

}  // namespace
}  // namespace tolvar
