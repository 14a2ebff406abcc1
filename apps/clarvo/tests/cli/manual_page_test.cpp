// The manual page's own sections (apps/clarvo/man/clarvo-cli.h2m) against what the tool prints: a
// JSON field or a reason added to the tool must be described there too.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "cli_report.hpp"

namespace clarvo::cli {
namespace {

// A file that cannot be opened yields an empty string rather than an error, so callers must test
// for that themselves.
std::string textOf(const char* path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string manualSections() {
  std::ifstream in(CLARVO_MAN_SECTIONS);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

/// Words set in bold: "\fBword\fR" anywhere, and every word of a `.B` or `.BR` line.
std::set<std::string> boldWords(const std::string& page) {
  std::set<std::string> words;
  // Only a single run of letters between the font escapes matches: \fBjpeg\fR yields jpeg, while a
  // bold phrase containing a space or digit yields nothing here.
  const std::regex inline_bold(R"(\\fB([A-Za-z]+)\\f[RIP])");
  for (auto it = std::sregex_iterator(page.begin(), page.end(), inline_bold); it != std::sregex_iterator();
       ++it)
    words.insert((*it)[1]);
  std::istringstream lines(page);
  const std::regex word("[A-Za-z]+");
  for (std::string line; std::getline(lines, line);) {
    // Both macros share the offset of 3 used below: it lands on the first word after ".B " and on
    // the space in ".BR ", which the word pattern skips.
    if (line.rfind(".B ", 0) != 0 && line.rfind(".BR ", 0) != 0) continue;
    for (auto it = std::sregex_iterator(line.begin() + 3, line.end(), word); it != std::sregex_iterator();
         ++it)
      words.insert(it->str());
  }
  return words;
}

// Flattens nested names into one set, so {"a":[{"b":1}]} gives a and b. A key used at several
// levels is stored once, and scalars end the recursion.
void collectKeys(const nlohmann::json& value, std::set<std::string>& keys) {
  if (value.is_object()) {
    for (const auto& [key, inner] : value.items()) {
      keys.insert(key);
      collectKeys(inner, keys);
    }
  } else if (value.is_array()) {
    for (const auto& inner : value) collectKeys(inner, keys);
  }
}

TEST(ManualPage, DescribesEveryJsonField) {
  // Every optional field present: a JPEG with each kind of metadata and an appended image with
  // EXIF, a list cut short, and strip rows that were cleaned, skipped and failed.
  PhotoMetadata metadata;
  metadata.cameraMake = "Make";
  metadata.cameraModel = "Model";
  metadata.dateTaken = "2024:01:01 00:00:00";
  metadata.width = 1;
  metadata.height = 1;
  ResidualReport residual;
  residual.items.push_back({ResidualKind::appendedImage, 0xE2, "MPF", 10, 20, true, true});
  residual.omitted = 1;
  std::set<std::string> keys;
  collectKeys(nlohmann::json::parse(inspectJsonLine("a.jpg", metadata, residual)), keys);
  collectKeys(nlohmann::json::parse(inspectJsonLine("b.jpg", unsupportedMetadata, {}, StripReason::notFound)),
              keys);
  // The byte 0xff cannot occur in valid UTF-8, and the JSON parser throws on invalid UTF-8, so
  // this name also requires the tool to print such a path as parseable JSON.
  StripOutcome cleaned{"a.jpg", true, 10, StripReason::none, residual.items, "a\xff.jpg"};
  cleaned.otherNames = 1;
  cleaned.ownerChanged = true;
  StripOutcome skipped{"b", true, 0, StripReason::notAReadablePhoto, {}};
  StripOutcome failed{"c.jpg", false, 0, StripReason::permissionDenied, {}};
  for (const StripOutcome& outcome : {cleaned, skipped, failed})
    collectKeys(nlohmann::json::parse(stripJsonLine(outcome)), keys);

  const std::set<std::string> described = boldWords(manualSections());
  for (const std::string& key : keys) EXPECT_TRUE(described.count(key)) << "JSON field " << key;
  // Walks the enum by number, which relies on its values running without gaps from 0 to
  // unknownBox. A kind added after unknownBox would go unchecked until this bound moves.
  for (int kind = 0; kind <= static_cast<int>(ResidualKind::unknownBox); ++kind) {
    const std::string name = residualKindName(static_cast<ResidualKind>(kind));
    EXPECT_TRUE(described.count(name)) << "residual kind " << name;
  }
}

TEST(ManualPage, NamesEveryReason) {
  const std::string page = manualSections();
  // Reasons numbered below notAReadablePhoto are left out. A reason added after newerVersionKept
  // needs this upper bound changed to be covered.
  for (int reason = static_cast<int>(StripReason::notAReadablePhoto);
       reason <= static_cast<int>(StripReason::newerVersionKept); ++reason) {
    const std::string text = stripReasonText(static_cast<StripReason>(reason));
    // The trailing newline makes the reason fill the rest of its .B line, so a longer reason that
    // merely starts with the same text does not count.
    EXPECT_NE(page.find(".B " + text + "\n"), std::string::npos) << "reason " << text;
  }
}

TEST(ManualPage, NamesEveryFormatTheToolReads) {
  const std::string cli = manualSections();
  const std::string window = textOf(CLARVO_WINDOW_MAN_SECTIONS);
  const std::string readme = textOf(CLARVO_README);
  // An empty README would satisfy the two absence checks at the end, so unreadable files stop the
  // test here.
  ASSERT_FALSE(window.empty());
  ASSERT_FALSE(readme.empty());
  // Returns everything before the second newline, that is the first two lines: "x\ny\nz" gives
  // "x\ny". A page with fewer newlines comes back whole.
  auto nameLine = [](const std::string& page) {
    return page.substr(0, page.find('\n', page.find('\n') + 1));
  };
  for (int f = static_cast<int>(PhotoFormat::jpeg); f <= static_cast<int>(PhotoFormat::avif); ++f) {
    const std::string name(photoFormatName(static_cast<PhotoFormat>(f)));
    std::string upper = name;
    // This arithmetic holds only for lower-case ASCII letters, such as 'j' to 'J'. A digit or
    // hyphen in a format name would turn into a different character.
    for (char& c : upper) c = static_cast<char>(c - 'a' + 'A');
    if (upper == "WEBP") upper = "WebP";
    EXPECT_NE(nameLine(cli).find(upper), std::string::npos) << "clarvo-cli NAME line: " << upper;
    EXPECT_NE(nameLine(window).find(upper), std::string::npos) << "clarvo NAME line: " << upper;
    // The body must use the exact name from photoFormatName in bold, unlike the NAME lines, which
    // use the capitalised form.
    EXPECT_NE(cli.find("\\fB" + name + "\\fR"), std::string::npos) << "format " << name;
    EXPECT_NE(readme.find("`\"" + name + "\"`"), std::string::npos) << "README format " << name;
  }
  // The search is literal, so the phrase broken across two lines needs its own pattern beside the
  // one-line form.
  EXPECT_EQ(readme.find("not supported\nyet"), std::string::npos);
  EXPECT_EQ(readme.find("not supported yet"), std::string::npos);
}

}  // namespace
}  // namespace clarvo::cli
