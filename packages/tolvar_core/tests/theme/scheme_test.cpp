/*
 * Checks the colour schemes and palettes derived from a single seed colour, in light and dark.
 * Some roles are compared with exact ARGB values; others are converted back to hue, chroma and
 * tone and compared with a target tone, allowing for rounding. The remaining tests check
 * relations: how palette hues follow the seed, whether text contrasts enough with its background,
 * and whether the surface containers form an ordered series. Tables select roles through pointers
 * to members, so one row can serve both brightnesses.
 */
#include "ui/theme/scheme.hpp"

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "ui/theme/theme.hpp"

namespace tolvar {
namespace {

// The member pointer picks the same field from either scheme, so a row holds one role with its
// light and dark colours. The name is used only in failure messages.
struct RoleCase {
  const char* role;
  Argb ColorScheme::*member;
  Argb light;
  Argb dark;
};

// Published tonal-spot roles for the seed 0xFF0000FF at standard contrast.
TEST(TonalSpotScheme, PureBlueSeedMatchesPublishedRoles) {
  const RoleCase cases[] = {
      {"primary", &ColorScheme::primary, 0xFF555992, 0xFFBEC2FF},
      {"primaryContainer", &ColorScheme::primaryContainer, 0xFFE0E0FF, 0xFF3E4278},
      {"onPrimaryContainer", &ColorScheme::onPrimaryContainer, 0xFF11144B, 0xFFE0E0FF},
      {"onSecondary", &ColorScheme::onSecondary, 0xFFFFFFFF, 0xFF2E2F42},
      {"onTertiary", &ColorScheme::onTertiary, 0xFFFFFFFF, 0xFF46263B},
      {"onError", &ColorScheme::onError, 0xFFFFFFFF, 0xFF690005},
      {"surface", &ColorScheme::surface, 0xFFFBF8FF, 0xFF131318},
      {"onSurface", &ColorScheme::onSurface, 0xFF1B1B21, 0xFFE4E1E9},
      {"outlineVariant", &ColorScheme::outlineVariant, 0xFFC7C5D0, 0xFF46464F},
      {"inverseOnSurface", &ColorScheme::inverseOnSurface, 0xFFF2EFF7, 0xFF303036},
      {"inversePrimary", &ColorScheme::inversePrimary, 0xFFBEC2FF, 0xFF555992},
      {"shadow", &ColorScheme::shadow, 0xFF000000, 0xFF000000},
      {"scrim", &ColorScheme::scrim, 0xFF000000, 0xFF000000},
  };
  const ColorScheme light = tonalSpotScheme(0xFF0000FF, Brightness::light);
  const ColorScheme dark = tonalSpotScheme(0xFF0000FF, Brightness::dark);
  // These two are checked in the dark scheme only, so they stand outside the table, whose rows
  // need both values.
  EXPECT_EQ(dark.onTertiaryContainer, 0xFFFFD8EEu);
  EXPECT_EQ(dark.inverseSurface, 0xFFE4E1E9u);
  for (const RoleCase& c : cases) {
    // The .* operator binds more loosely than the dot, so this reads as light.*(c.member).
    EXPECT_EQ(light.*c.member, c.light) << "light " << c.role << ": got " << std::hex << light.*c.member;
    EXPECT_EQ(dark.*c.member, c.dark) << "dark " << c.role << ": got " << std::hex << dark.*c.member;
  }
}

// Roles without published values for a seed: their Material 3 tones, light and dark.
TEST(TonalSpotScheme, SurfaceAndOutlineRolesSitAtTheirTones) {
  // Like the colour table, but with target tones on the 0 to 100 scale, since only lightness is
  // compared here.
  struct ToneCase {
    const char* role;
    Argb ColorScheme::*member;
    double light, dark;
  };
  const ToneCase cases[] = {
      {"surfaceDim", &ColorScheme::surfaceDim, 87, 6},
      {"surfaceBright", &ColorScheme::surfaceBright, 98, 24},
      {"surfaceContainerLowest", &ColorScheme::surfaceContainerLowest, 100, 4},
      {"surfaceContainerLow", &ColorScheme::surfaceContainerLow, 96, 10},
      {"surfaceContainer", &ColorScheme::surfaceContainer, 94, 12},
      {"surfaceContainerHigh", &ColorScheme::surfaceContainerHigh, 92, 17},
      {"surfaceContainerHighest", &ColorScheme::surfaceContainerHighest, 90, 22},
      {"surfaceVariant", &ColorScheme::surfaceVariant, 90, 30},
      {"onSurfaceVariant", &ColorScheme::onSurfaceVariant, 30, 80},
      {"outline", &ColorScheme::outline, 50, 60},
      {"secondaryContainer", &ColorScheme::secondaryContainer, 90, 30},
      {"errorContainer", &ColorScheme::errorContainer, 90, 30},
  };
  const ColorScheme light = tonalSpotScheme(kTolvarSeedColor, Brightness::light);
  const ColorScheme dark = tonalSpotScheme(kTolvarSeedColor, Brightness::dark);
  for (const ToneCase& c : cases) {
    // Colours are stored with 8 bits per channel, so the tone read back is slightly off the
    // requested one; half a tone absorbs that.
    EXPECT_NEAR(hctFromArgb(light.*c.member).tone, c.light, 0.5) << "light " << c.role;
    EXPECT_NEAR(hctFromArgb(dark.*c.member).tone, c.dark, 0.5) << "dark " << c.role;
  }
}

TEST(TonalSpotPalettes, UseTheVariantsHuesAndChromas) {
  // Magenta's hue is past 300°, so the tertiary hue has to wrap round to stay in [0, 360).
  const Argb seed = 0xFFFF00FF;
  const double hue = hctFromArgb(seed).hue;
  // Guards the premise of the tertiary row: only a hue above 300 passes 360 when 60 is added. A
  // hue of 330, for instance, would become 330 + 60 - 360 = 30.
  ASSERT_GT(hue, 300.0);
  const TonalSpotPalettes p = tonalSpotPalettes(seed);
  struct Case {
    const char* name;
    // A reference into the palettes object above, which therefore has to outlive the table.
    const TonalPalette& palette;
    double hue, chroma;
  };
  // Five palettes take their hue from the seed, with tertiary turned by 60 degrees, and each has a
  // fixed chroma. The error palette ignores the seed and stays at hue 25, chroma 84.
  const Case cases[] = {
      {"primary", p.primary, hue, 36.0},
      {"secondary", p.secondary, hue, 16.0},
      {"tertiary", p.tertiary, hue + 60.0 - 360.0, 24.0},
      {"neutral", p.neutral, hue, 6.0},
      {"neutralVariant", p.neutralVariant, hue, 8.0},
      {"error", p.error, 25.0, 84.0},
  };
  for (const Case& c : cases) {
    // The wrapped hue may be computed in a different order inside the palette, so a tiny rounding
    // difference is allowed.
    EXPECT_NEAR(c.palette.hue(), c.hue, 1e-9) << c.name;
    EXPECT_DOUBLE_EQ(c.palette.chroma(), c.chroma) << c.name;
  }
}

// Recovers luminance from the tone, which is L*. The conversion yields 0 to 100, so dividing by
// 100 gives the 0 to 1 range the contrast formula expects: tone 50 gives about 18.42, hence 0.184.
double relativeLuminance(Argb argb) {
  return yFromLstar(hctFromArgb(argb).tone) / 100.0;
}

// The WCAG contrast ratio. Putting the lighter colour on top makes the argument order irrelevant,
// and the 0.05 keeps black from dividing by zero. Black on white gives 1.05 / 0.05 = 21, and white
// on tone 40 about 1.05 / 0.1625 = 6.5, but white on tone 50 only 1.05 / 0.234 = 4.48, just short
// of the limit below.
double contrast(Argb a, Argb b) {
  const double la = relativeLuminance(a);
  const double lb = relativeLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Text roles must stay readable (WCAG 4.5:1) on the roles they are drawn on, in both schemes of our seed.
TEST(TonalSpotScheme, TextRolesContrastWithTheirBackgrounds) {
  constexpr double kReadable = 4.5;
  struct Pair {
    const char* name;
    Argb ColorScheme::*text;
    Argb ColorScheme::*background;
  };
  // Besides the matching pairs, onSurface is tried on the lowest and highest containers, and
  // primary and error are tried as text on a container.
  const Pair pairs[] = {
      {"onPrimary", &ColorScheme::onPrimary, &ColorScheme::primary},
      {"onPrimaryContainer", &ColorScheme::onPrimaryContainer, &ColorScheme::primaryContainer},
      {"onSecondary", &ColorScheme::onSecondary, &ColorScheme::secondary},
      {"onSecondaryContainer", &ColorScheme::onSecondaryContainer, &ColorScheme::secondaryContainer},
      {"onTertiary", &ColorScheme::onTertiary, &ColorScheme::tertiary},
      {"onTertiaryContainer", &ColorScheme::onTertiaryContainer, &ColorScheme::tertiaryContainer},
      {"onError", &ColorScheme::onError, &ColorScheme::error},
      {"onErrorContainer", &ColorScheme::onErrorContainer, &ColorScheme::errorContainer},
      {"onSurface", &ColorScheme::onSurface, &ColorScheme::surface},
      {"onSurface on lowest", &ColorScheme::onSurface, &ColorScheme::surfaceContainerLowest},
      {"onSurface on highest", &ColorScheme::onSurface, &ColorScheme::surfaceContainerHighest},
      {"onSurfaceVariant", &ColorScheme::onSurfaceVariant, &ColorScheme::surfaceVariant},
      {"onBackground", &ColorScheme::onBackground, &ColorScheme::background},
      {"inverseOnSurface", &ColorScheme::inverseOnSurface, &ColorScheme::inverseSurface},
      {"primary as text", &ColorScheme::primary, &ColorScheme::surfaceContainerLow},
      {"error as text", &ColorScheme::error, &ColorScheme::surfaceContainerLow},
  };
  for (Brightness brightness : {Brightness::light, Brightness::dark}) {
    const ColorScheme s = tonalSpotScheme(kTolvarSeedColor, brightness);
    for (const Pair& p : pairs)
      EXPECT_GE(contrast(s.*p.text, s.*p.background), kReadable)
          << p.name << (brightness == Brightness::dark ? " (dark)" : " (light)");
  }
}

TEST(TonalSpotScheme, SurfaceContainersStepAwayFromThePageInOrder) {
  // Light containers darken from lowest to highest; dark ones lighten.
  for (Brightness brightness : {Brightness::light, Brightness::dark}) {
    const ColorScheme s = tonalSpotScheme(kTolvarSeedColor, brightness);
    // Flips the light scheme's falling tones into rising ones, so one comparison serves both. From
    // low to the middle container, light gives -(94 - 96) = 2 and dark gives 12 - 10 = 2.
    const double sign = brightness == Brightness::light ? -1.0 : 1.0;
    const Argb steps[] = {s.surfaceContainerLowest, s.surfaceContainerLow, s.surfaceContainer,
                          s.surfaceContainerHigh, s.surfaceContainerHighest};
    // Starts at 1 because each step is compared with the one before it. The smallest intended step
    // is 2 tones, so requiring more than 1 leaves room for rounding.
    for (std::size_t i = 1; i < std::size(steps); ++i)
      EXPECT_GT(sign * (hctFromArgb(steps[i]).tone - hctFromArgb(steps[i - 1]).tone), 1.0) << i;
    // The background roles are expected to duplicate the surface roles exactly, so changing one
    // pair alone fails here.
    EXPECT_EQ(s.background, s.surface);
    EXPECT_EQ(s.onBackground, s.onSurface);
    EXPECT_EQ(s.brightness, brightness);
  }
}

}  // namespace
}  // namespace tolvar
