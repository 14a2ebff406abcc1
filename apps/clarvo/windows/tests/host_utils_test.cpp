/*
 * Checks two helpers through tables of inputs and expected results: the conversion of wide text to
 * UTF-8 and the scaling of logical pixels, which comes from the window header.
 */
#include "host_utils.hpp"

#include <gtest/gtest.h>

#include "win32_window.hpp"

namespace clarvo::host {
namespace {

TEST(ToUtf8, ConvertsValidTextAndGivesEmptyTextForMissingOrInvalidText) {
  struct Case {
    const char* what;
    const wchar_t* input;
    std::string expected;
  };
  // One unpaired surrogate empties the whole result, so the letters around it are lost too. That
  // literal is split in two because a "b" straight after \xD800 would be read as another hex
  // digit.
  const Case cases[] = {
      {"missing", nullptr, ""},
      {"empty", L"", ""},
      {"ASCII", L"photo.jpg", "photo.jpg"},
      {"accented and CJK", L"C:\\Fotos\\B\u00e4r \u5199\u771f.png",
       "C:\\Fotos\\B\xc3\xa4r \xe5\x86\x99\xe7\x9c\x9f.png"},
      {"surrogate pair", L"\xD834\xDD1E", "\xF0\x9D\x84\x9E"},
      {"unpaired high surrogate",
       L"a\xD800"
       L"b",
       ""},
      {"unpaired low surrogate", L"\xDC00", ""},
      {"high surrogate at the end", L"abc\xDBFF", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ToUtf8(c.input), c.expected) << c.what;
}

TEST(ScaleToDpi, MultipliesAndTruncatesTowardZero) {
  struct Case {
    int value;
    double factor;
    int expected;
  };
  // 10 x 1.75 is 17.5 and gives 17; -10 gives -17, where rounding down would give -18.
  const Case cases[] = {
      {10, 1.0, 10},     {1280, 1.0, 1280}, {720, 1.0, 720},   {10, 1.25, 12}, {1280, 1.25, 1600},
      {720, 1.25, 900},  {10, 1.5, 15},     {1280, 1.5, 1920}, {10, 1.75, 17}, {1280, 1.75, 2240},
      {720, 1.75, 1260}, {-10, 1.75, -17},  {0, 2.0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScaleToDpi(c.value, c.factor), c.expected) << c.value << " x " << c.factor;
  }
}

}  // namespace
}  // namespace clarvo::host
