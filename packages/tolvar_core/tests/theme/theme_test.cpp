/*
 * Checks how a theme mode is named, read back from a stored setting and advanced, and what the
 * light and dark themes contain. The mode tests need no settings storage, as they work on plain
 * values. The theme tests compare each theme with a scheme built from the same seed, then check
 * that the component colours are taken from that scheme.
 */
#include "ui/theme/theme.hpp"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tolvar {
namespace {

TEST(ThemeMode, NamesAreTheStoredForms) {
  EXPECT_EQ(themeModeName(ThemeMode::system), "system");
  EXPECT_EQ(themeModeName(ThemeMode::light), "light");
  EXPECT_EQ(themeModeName(ThemeMode::dark), "dark");
  // Round trip over the listed modes: a name that could not be read back would lose the user's
  // choice on the next start.
  for (ThemeMode mode : kThemeModes) EXPECT_EQ(themeModeFromSetting(std::string(themeModeName(mode))), mode);
}

TEST(ThemeMode, OnlyExactLightOrDarkLeaveSystem) {
  struct Case {
    // Optional, so that a setting that was never stored can be told apart from an empty one; both
    // mean system.
    std::optional<std::string> stored;
    ThemeMode expected;
  };
  // In the last row the explicit length 5 keeps the trailing NUL in the string. A comparison that
  // stopped at the NUL would see "dark" and accept it.
  const Case cases[] = {
      {"light", ThemeMode::light},       {"dark", ThemeMode::dark},
      {"system", ThemeMode::system},     {"Dark", ThemeMode::system},
      {"LIGHT", ThemeMode::system},      {" dark", ThemeMode::system},
      {"dark ", ThemeMode::system},      {"", ThemeMode::system},
      {std::nullopt, ThemeMode::system}, {std::string("dark\0", 5), ThemeMode::system},
  };
  for (const Case& c : cases)
    EXPECT_EQ(themeModeFromSetting(c.stored), c.expected) << (c.stored ? "\"" + *c.stored + "\"" : "absent");
}

TEST(ThemeMode, ThreePressesFromSystemWriteLightDarkSystem) {
  // Holds views, not copies, so the names must live in storage that outlasts the loop.
  std::vector<std::string_view> written;
  ThemeMode mode = ThemeMode::system;
  for (int press = 0; press < 3; ++press) {
    mode = nextThemeMode(mode);
    written.push_back(themeModeName(mode));
  }
  EXPECT_EQ(written, (std::vector<std::string_view>{"light", "dark", "system"}));
}

TEST(TolvarTheme, BothThemesComeFromTheSeedScheme) {
  const TolvarThemeData light = TolvarTheme::light();
  const TolvarThemeData dark = TolvarTheme::dark();
  EXPECT_EQ(light.brightness, Brightness::light);
  EXPECT_EQ(dark.brightness, Brightness::dark);
  EXPECT_EQ(light.seed, 0xFF3D5AFEu);
  EXPECT_EQ(dark.seed, 0xFF3D5AFEu);
  // The seed is written out as a number here, so changing the theme's seed fails this test instead
  // of passing along with it.
  EXPECT_EQ(light.scheme, tonalSpotScheme(0xFF3D5AFE, Brightness::light));
  EXPECT_EQ(dark.scheme, tonalSpotScheme(0xFF3D5AFE, Brightness::dark));
  EXPECT_NE(light.scheme.primary, dark.scheme.primary);
}

// Primary keeps the seed's indigo hue: tone 40 in light, 80 in dark, both clearly coloured.
TEST(TolvarTheme, PrimaryIsTheSeedHueAtTheExpectedTones) {
  const double seedHue = hctFromArgb(kTolvarSeedColor).hue;
  struct Case {
    TolvarThemeData theme;
    double tone;
  };
  for (const Case& c : {Case{TolvarTheme::light(), 40.0}, Case{TolvarTheme::dark(), 80.0}}) {
    const Hct primary = hctFromArgb(c.theme.scheme.primary);
    EXPECT_NEAR(primary.tone, c.tone, 0.5);
    // Hue and chroma are read back from a rounded 8-bit colour, hence the tolerance of 2; 36 is
    // the chroma of the primary palette.
    EXPECT_NEAR(primary.hue, seedHue, 2.0);
    EXPECT_NEAR(primary.chroma, 36.0, 2.0);
    const Hct tertiary = hctFromArgb(c.theme.scheme.tertiary);
    EXPECT_NEAR(tertiary.tone, c.tone, 0.5);
    // Tertiary shares primary's tone, so this shows that it still differs in colour.
    EXPECT_NE(c.theme.scheme.tertiary, c.theme.scheme.primary);
  }
  EXPECT_EQ(TolvarTheme::light().scheme.onPrimary, 0xFFFFFFFFu);
  EXPECT_EQ(TolvarTheme::light().scheme.surfaceContainerLowest, 0xFFFFFFFFu);
}

TEST(TolvarTheme, ComponentChoicesFollowTheScheme) {
  for (const TolvarThemeData& t : {TolvarTheme::light(), TolvarTheme::dark()}) {
    const ColorScheme& s = t.scheme;
    EXPECT_EQ(t.pageBackground, s.surfaceContainerLowest);
    EXPECT_EQ(t.appBarBackground, s.surface);
    EXPECT_EQ(t.appBarScrolledUnderElevation, 1.0);
    EXPECT_EQ(t.cardColor, s.surfaceContainerLow);
    EXPECT_EQ(t.cardElevation, 0.0);
    EXPECT_EQ(t.cardCornerRadius, 12.0);
    EXPECT_EQ(t.cardBorderWidth, 1.0);
    // Keeps the outline's red, green and blue but replaces its alpha with 0x80, about half opaque:
    // 0xFFC7C5D0 would become 0x80C7C5D0.
    EXPECT_EQ(t.cardBorderColor, 0x80000000u | (s.outlineVariant & 0x00FFFFFFu));
    EXPECT_EQ(t.dividerSpace, 1.0);
    EXPECT_TRUE(t.textFieldDense);
    EXPECT_FALSE(t.textFieldFilled);
    EXPECT_TRUE(t.textFieldOutlined);
    EXPECT_EQ(t.textFieldCornerRadius, 10.0);
    EXPECT_EQ(t.buttonCornerRadius, 10.0);
  }
}

}  // namespace
}  // namespace tolvar
