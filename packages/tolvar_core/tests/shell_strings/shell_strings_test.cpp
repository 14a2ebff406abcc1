/*
 * Pins the translated shell texts of each language and the helpers that build finished lines from
 * them. Most tests fetch an entry by locale, then compare its fields or pass the entry on with a
 * site address or licence name so that its placeholders are filled in. The expected strings are
 * exact text, so a changed word or punctuation mark fails here. The last tests cover how a site
 * address is cut down to its host, and the names and order of the language menu.
 */
#include "app/shell_strings.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolvar {
namespace {

// Carries a scheme on purpose for the checks: the labels below expect the bare host, so a scheme
// that slips through fails them.
constexpr std::string_view kSite = "https://tolvar.example";

TEST(ShellStrings, JapaneseEntryReplacesEveryShellText) {
  const TolvarShellStrings& ja = tolvarShellStringsFor(TolvarLocale::ja);
  EXPECT_EQ(ja.switchToDark, "ダークテーマに切り替え");
  EXPECT_EQ(ja.switchToSystem, "システムテーマ");
  EXPECT_EQ(ja.switchToLight, "ライトテーマに切り替え");
  EXPECT_EQ(ja.interfaceLanguage, "インターフェース言語");
  EXPECT_EQ(ja.aboutLabel, "このアプリについて");
  EXPECT_EQ(ja.freeNotice, "このツールは無料です。ぜひ使って共有してください。");
  EXPECT_EQ(ja.tagline, "PCのためのツール");
  EXPECT_EQ(tolvarFeedbackLabel(ja, kSite), "tolvar.example でフィードバック");
}

TEST(ShellStrings, EachLanguageGetsItsOwnEntry) {
  // aboutLabel differs in every language, so a shifted table shows up here.
  const std::vector<std::pair<TolvarLocale, std::string_view>> cases = {
      {TolvarLocale::en, "About"},
      {TolvarLocale::ru, "О программе"},
      {TolvarLocale::id, "Tentang"},
      {TolvarLocale::cs, "O aplikaci"},
      {TolvarLocale::de, "Über"},
      {TolvarLocale::es, "Acerca de"},
      {TolvarLocale::fr, "À propos"},
      {TolvarLocale::it, "Informazioni"},
      {TolvarLocale::nl, "Over"},
      {TolvarLocale::pl, "O programie"},
      {TolvarLocale::pt, "Sobre"},
      {TolvarLocale::sv, "Om"},
      {TolvarLocale::tr, "Hakkında"},
      {TolvarLocale::zh, "关于"},
      {TolvarLocale::ja, "このアプリについて"},
      {TolvarLocale::ko, "정보"},
  };
  for (const auto& [locale, about] : cases) EXPECT_EQ(tolvarShellStringsFor(locale).aboutLabel, about);
}

TEST(ShellStrings, EveryEntryIsCompleteAndNamesTheHostOnce) {
  // Walks the shared locale list, so a language added there is checked without touching this test.
  for (TolvarLocale locale : kTolvarLocales) {
    // The expectations below don't print the language, so the trace is what identifies a failing
    // entry.
    SCOPED_TRACE(std::string(localeName(locale)));
    const TolvarShellStrings& s = tolvarShellStringsFor(locale);
    for (std::string_view text : {s.switchToDark, s.switchToSystem, s.switchToLight, s.interfaceLanguage,
                                  s.aboutLabel, s.freeNotice, s.licenseNotice, s.tagline, s.feedbackLabel})
      EXPECT_FALSE(text.empty());
    const std::string notice = tolvarLicenseNotice(s, "MIT");
    // Both checks are needed: finding MIT alone would not show a second placeholder left unfilled.
    EXPECT_EQ(notice.find("{license}"), std::string::npos);
    EXPECT_NE(notice.find("MIT"), std::string::npos);
    const std::string label = tolvarFeedbackLabel(s, kSite);
    EXPECT_EQ(label.find("{host}"), std::string::npos);
    const std::size_t at = label.find("tolvar.example");
    // Must stop the test here: with npos, at + 1 wraps to 0 and the next search would start from
    // the beginning.
    ASSERT_NE(at, std::string::npos);
    // Searching from one past the first match finds only a second occurrence, which must not
    // exist.
    EXPECT_EQ(label.find("tolvar.example", at + 1), std::string::npos);
  }
}

TEST(ShellStrings, PunctuationIsKeptExactly) {
  // The escapes are the full-width comma and the ideographic full stop, which are easily mistaken
  // for ASCII marks or swapped for them.
  EXPECT_EQ(tolvarShellStringsFor(TolvarLocale::zh).freeNotice, "本工具免费使用\uFF0C欢迎分享\u3002");
  EXPECT_EQ(tolvarShellStringsFor(TolvarLocale::ru).freeNotice,
            "Эта утилита бесплатна \u2014 пользуйтесь и делитесь.");
  EXPECT_EQ(tolvarShellStringsFor(TolvarLocale::es).freeNotice,
            "Esta utilidad es gratuita: úsala y compártela.");
  // The apostrophe is the plain ASCII one, so a typographic one would fail.
  EXPECT_EQ(tolvarShellStringsFor(TolvarLocale::fr).interfaceLanguage, "Langue de l'interface");
}

TEST(ShellStrings, UnknownLanguageFallsBackToEnglish) {
  const auto unknown = static_cast<TolvarLocale>(99);
  // Compares addresses, not texts: the fallback has to return the English entry itself, not an
  // equal copy.
  EXPECT_EQ(&tolvarShellStringsFor(unknown), &tolvarShellStringsFor(TolvarLocale::en));
  // The display name has no such fallback; an unknown language gives an empty name rather than
  // "English".
  EXPECT_EQ(tolvarLocaleDisplayName(unknown), "");
}

TEST(ShellStrings, EnglishFooterJoinsCompanyTaglineAndFeedback) {
  const TolvarShellStrings& en = tolvarShellStringsFor(TolvarLocale::en);
  EXPECT_EQ(en.tagline, "utilities for your PC");
  EXPECT_EQ(tolvarFooterLine("Tolvar", en, kSite),
            "Tolvar \u2014 utilities for your PC \u00B7 Feedback on tolvar.example");
}

TEST(ShellStrings, LicenseNoticeNamesTheLicenceWhereTheLanguagePutsIt) {
  EXPECT_EQ(tolvarLicenseNotice(tolvarShellStringsFor(TolvarLocale::en), "MIT"),
            "Open source under the MIT license.");
  EXPECT_EQ(tolvarLicenseNotice(tolvarShellStringsFor(TolvarLocale::de), "MIT"),
            "Open Source unter der MIT-Lizenz.");
  EXPECT_EQ(tolvarLicenseNotice(tolvarShellStringsFor(TolvarLocale::ja), "MIT"),
            "MIT ライセンスのオープンソースです。");
}

TEST(ShellStrings, HostFirstLanguagesPutTheHostFirst) {
  EXPECT_EQ(tolvarFeedbackLabel(tolvarShellStringsFor(TolvarLocale::tr), kSite),
            "tolvar.example üzerinden geri bildirim");
  // Korean joins its particle to the host without a space, while the Chinese text keeps a space on
  // both sides.
  EXPECT_EQ(tolvarFeedbackLabel(tolvarShellStringsFor(TolvarLocale::ko), kSite), "tolvar.example에서 피드백");
  EXPECT_EQ(tolvarFeedbackLabel(tolvarShellStringsFor(TolvarLocale::zh), kSite), "在 tolvar.example 上反馈");
}

TEST(SiteHost, DropsSchemeAndTrailingSlash) {
  // A port stays, as in "tolvar.example:8080", and an address without a scheme passes unchanged.
  // An empty address or a lone scheme gives an empty host.
  const std::vector<std::pair<std::string_view, std::string_view>> cases = {
      {"https://tolvar.example", "tolvar.example"},
      {"https://tolvar.example/", "tolvar.example"},
      {"http://tolvar.example:8080", "tolvar.example:8080"},
      {"tolvar.example", "tolvar.example"},
      {"", ""},
      {"https://", ""},
  };
  for (const auto& [website, host] : cases) EXPECT_EQ(tolvarSiteHost(website), host) << website;
}

TEST(LocaleNames, MenuListsEveryLanguageInItsOwnNameInMenuOrder) {
  const std::vector<std::string_view> expected = {
      "English",    "Русский", "Bahasa Indonesia", "Čeština", "Deutsch", "Español", "Français", "Italiano",
      "Nederlands", "Polski",  "Português",        "Svenska", "Türkçe",  "中文",    "日本語",   "한국어"};
  // Stops before the loop, which indexes the name table by the expected count and would run past
  // the end of a shorter one.
  ASSERT_EQ(tolvarLocaleNames.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // One index ties the name table to the locale list, so reordering either of them alone fails.
    EXPECT_EQ(tolvarLocaleNames[i].locale, kTolvarLocales[i]);
    EXPECT_EQ(tolvarLocaleNames[i].name, expected[i]);
    EXPECT_EQ(tolvarLocaleDisplayName(kTolvarLocales[i]), expected[i]);
  }
}

}  // namespace
}  // namespace tolvar
