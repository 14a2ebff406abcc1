/*
 * Covers how the interface language is chosen, from parsing one text, through ranking the
 * candidates, to the start-up step that may save the result. The ranking is environment, saved
 * setting, installer, system, then English. The start-up tests run on an in-memory store and count
 * or record each lookup, so they can check what was not consulted as well as what was chosen. The
 * last test repeats a first run against a real settings file.
 */
#include "app/locale.hpp"

#include <gtest/gtest.h>

#include <map>

#include "test_support.hpp"

namespace tolvar {
namespace {

using test::envOf;

TEST(ParseLocale, ReadsCodesAndTheTwoFullNames) {
  struct Case {
    std::string_view text;
    std::optional<TolvarLocale> expected;
  };
  // Only the part before the first '-' or '_' decides, after trimming and ignoring case: " PT_br "
  // is read as pt, and "russian_RU" as the full name russian. Full names work for English and
  // Russian alone, so "german" fails.
  const Case cases[] = {
      {" PT_br ", TolvarLocale::pt},
      {"zh-Hans-CN", TolvarLocale::zh},
      {"English", TolvarLocale::en},
      {"RUSSIAN", TolvarLocale::ru},
      {"russian_RU", TolvarLocale::ru},
      {"german", std::nullopt},
      {"-en", std::nullopt},  // the first part is empty
      {"_en", std::nullopt},
      {"", std::nullopt},
      {" \t\n", std::nullopt},
      {"sv_SE", TolvarLocale::sv},
      {"sv-SE", TolvarLocale::sv},
      {"nb-NO", std::nullopt},
      {"xx", std::nullopt},
      {"KO", TolvarLocale::ko},
      {"\u00A0de\u3000", TolvarLocale::de},  // Unicode white space is trimmed too
      {"en.UTF-8", std::nullopt},            // only '-' and '_' split
      {"e n", std::nullopt},
      {"\xFF", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(parseLocale(c.text), c.expected);
  }
}

TEST(ResolveLocale, TakesTheFirstCandidateThatParsesInFixedOrder) {
  using O = std::optional<std::string>;
  struct Case {
    O env, saved, installer, system;
    TolvarLocale expected;
  };
  // A candidate that is present but does not parse is passed over just like an absent one: "bogus"
  // yields to "ja", and three empty strings yield to "fr-FR". When even the system locale fails,
  // as "nb-NO" does, the result is English.
  const Case cases[] = {
      {"ko", "ja", "de", "fr-FR", TolvarLocale::ko},
      {"bogus", "ja", "de", "fr-FR", TolvarLocale::ja},
      {std::nullopt, "xx", "de", "fr-FR", TolvarLocale::de},
      {"", "", "", "fr-FR", TolvarLocale::fr},
      {std::nullopt, std::nullopt, std::nullopt, "nb-NO", TolvarLocale::en},
      {std::nullopt, std::nullopt, std::nullopt, std::nullopt, TolvarLocale::en},
  };
  for (const Case& c : cases) EXPECT_EQ(resolveLocale(c.env, c.saved, c.installer, c.system), c.expected);
}

TEST(PosixLocaleName, FirstNonEmptyOfLcAllLcMessagesLangWithoutCodeset) {
  // The empty LC_ALL does not hide LC_MESSAGES, which in turn wins over LANG; the codeset after
  // the dot is cut off.
  EXPECT_EQ(posixLocaleName(envOf({{"LC_ALL", ""}, {"LC_MESSAGES", "de_DE.UTF-8"}, {"LANG", "fr_FR"}})),
            "de_DE");
  // A modifier after '@' is cut off in the same way.
  EXPECT_EQ(posixLocaleName(envOf({{"LC_ALL", "sv_SE@euro"}, {"LANG", "fr_FR"}})), "sv_SE");
  EXPECT_EQ(posixLocaleName(envOf({{"LANG", "C.UTF-8"}})), "C");
  EXPECT_EQ(posixLocaleName(envOf({{"LANG", ""}})), std::nullopt);
  EXPECT_EQ(posixLocaleName(envOf({})), std::nullopt);
}

// An in-memory store that records what start-up saves.
class MemorySettings : public SettingsService {
 public:
  std::optional<std::string> getString(std::string_view key) const override {
    const auto it = values.find(std::string(key));
    if (it == values.end()) return std::nullopt;
    return it->second;
  }
  // Stores the value before returning an already completed future, so tests can inspect the map at
  // once without waiting.
  SettingsWrite setString(std::string_view key, std::string value) override {
    values[std::string(key)] = value;
    ++writes;
    std::promise<void> done;
    done.set_value();
    return done.get_future().share();
  }
  std::map<std::string, std::string> values;
  int writes = 0;
};

class StartLocaleTest : public ::testing::Test {
 protected:
  // Runs start-up with the fixture's current fields. The callbacks capture this and read
  // installer, system and spec only when called, so a test must set those fields before calling
  // start().
  LocaleStart start(std::map<std::string, std::string, std::less<>> env = {}) {
    LocaleInputs inputs{
        .env = envOf(std::move(env)),
        .installer =
            [this](std::string_view appId) {
              // Leaves a trace of the lookup: installerAskedFor stays empty unless start-up really
              // asks, and otherwise holds the id it asked with.
              installerAskedFor = std::string(appId);
              return installer;
            },
        .systemLocale = [this] { return system; },
    };
    return startLocale(
        settings,
        [this]() -> const AppSpec& {
          // The spec is handed over as a function so that the tests can tell whether start-up
          // needed it at all.
          ++specReads;
          return spec;
        },
        inputs);
  }

  MemorySettings settings;
  AppSpec spec = test::clarvoSpec();
  std::optional<std::string> installer;
  std::optional<std::string> system = "en-US";
  std::optional<std::string> installerAskedFor;
  int specReads = 0;
};

TEST_F(StartLocaleTest, FirstRunTakesTheInstallerLanguageAndSavesIt) {
  installer = "russian";
  const LocaleStart result = start();
  EXPECT_EQ(result.locale, TolvarLocale::ru);
  // A present future means that start-up began a save; its absence means nothing was written.
  ASSERT_TRUE(result.saving.has_value());
  EXPECT_EQ(installerAskedFor, "clarvo");
  EXPECT_EQ(settings.values["locale"], "ru");
}

TEST_F(StartLocaleTest, FirstRunWithEmptyInstallerValueFallsToTheSystemLocaleAndSavesIt) {
  // An empty string is a present value that does not parse, so the search moves on to the system
  // locale.
  installer = "";
  system = "de-DE";
  EXPECT_EQ(start().locale, TolvarLocale::de);
  EXPECT_EQ(settings.values["locale"], "de");
}

TEST_F(StartLocaleTest, FirstRunSavesWhatTheEnvironmentChose) {
  installer = "de";
  // The environment outranks the installer's "de", and with nothing saved yet its choice is stored
  // for later runs.
  EXPECT_EQ(start({{"TOLVAR_LOCALE", "fr"}}).locale, TolvarLocale::fr);
  EXPECT_EQ(settings.values["locale"], "fr");
}

TEST_F(StartLocaleTest, EnvironmentBeatsASavedLanguageWithoutReplacingIt) {
  settings.values["locale"] = "ja";
  const LocaleStart result = start({{"TOLVAR_LOCALE", "ko"}});
  EXPECT_EQ(result.locale, TolvarLocale::ko);
  // A saved language exists, so the override lasts for this run only: nothing is written, and
  // neither the installer nor the spec is consulted.
  EXPECT_FALSE(result.saving.has_value());
  EXPECT_EQ(settings.values["locale"], "ja");
  EXPECT_EQ(settings.writes, 0);
  EXPECT_EQ(installerAskedFor, std::nullopt);
  EXPECT_EQ(specReads, 0);
}

TEST_F(StartLocaleTest, UnusableSavedValueSkipsTheRegistryAndIsNotResaved) {
  // Whether the setting exists, not whether it parses, marks a first run. So "xx" keeps the
  // installer's "de" from being asked for, "nb-NO" does not parse either, and English results with
  // the stored text left alone.
  settings.values["locale"] = "xx";
  installer = "de";
  system = "nb-NO";
  EXPECT_EQ(start().locale, TolvarLocale::en);
  EXPECT_EQ(installerAskedFor, std::nullopt);
  EXPECT_EQ(settings.writes, 0);
  EXPECT_EQ(settings.values["locale"], "xx");
}

TEST(StartLocaleWithFile, SavedValueOfAnotherTypeCountsAsMissing) {
  test::TempDir dir;
  // The number 5 is not a string, so unlike the unusable text "xx" it leads to a first run: the
  // installer is asked and its answer saved.
  test::writeText(dir.path() / "settings.json", R"({"locale": 5})");
  JsonSettingsService settings(dir.text());
  const AppSpec spec = test::clarvoSpec();
  LocaleInputs inputs{
      .env = envOf({}),
      .installer = [](std::string_view) { return std::optional<std::string>("it"); },
      .systemLocale = [] { return std::optional<std::string>(); },
  };
  const LocaleStart result = startLocale(
      settings, [&spec]() -> const AppSpec& { return spec; }, inputs);
  EXPECT_EQ(result.locale, TolvarLocale::it);
  ASSERT_TRUE(result.saving.has_value());
  // Waits for the write to finish, since the file is read straight afterwards; a failure stored in
  // the future would surface here.
  result.saving->get();
  EXPECT_EQ(test::readText(dir.path() / "settings.json"), "{\n  \"locale\": \"it\"\n}");
}

}  // namespace
}  // namespace tolvar
