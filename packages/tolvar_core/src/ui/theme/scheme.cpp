#include "ui/theme/scheme.hpp"

namespace tolvar {

namespace {

// Chroma of each palette in the tonal-spot variant: only primary is clearly coloured.
constexpr double kPrimaryChroma = 36.0;
constexpr double kSecondaryChroma = 16.0;
constexpr double kTertiaryChroma = 24.0;
constexpr double kNeutralChroma = 6.0;
constexpr double kNeutralVariantChroma = 8.0;
// Tertiary sits a sixth of the colour wheel away from the seed, close enough to stay in harmony.
constexpr double kTertiaryHueShift = 60.0;
// Error colours are the same red whatever the seed.
constexpr double kErrorHue = 25.0;
constexpr double kErrorChroma = 84.0;

// The tone of a role in the light and in the dark scheme.
struct Tones {
  double light;
  double dark;
};

// Accent roles: a strong colour, text on it, a soft container and text on the container.
// Tones 40 vs 100 and 90 vs 10 are at least 50 apart, which guarantees a 4.5:1 contrast for text.
constexpr Tones kAccent = {40, 80};
constexpr Tones kOnAccent = {100, 20};
constexpr Tones kAccentContainer = {90, 30};
constexpr Tones kOnAccentContainer = {10, 90};
constexpr Tones kInverseAccent = {80, 40};

constexpr Tones kSurface = {98, 6};
constexpr Tones kOnSurface = {10, 90};
constexpr Tones kSurfaceVariant = {90, 30};
constexpr Tones kOnSurfaceVariant = {30, 80};
constexpr Tones kSurfaceDim = {87, 6};
constexpr Tones kSurfaceBright = {98, 24};
constexpr Tones kContainerLowest = {100, 4};
constexpr Tones kContainerLow = {96, 10};
constexpr Tones kContainer = {94, 12};
constexpr Tones kContainerHigh = {92, 17};
constexpr Tones kContainerHighest = {90, 22};
constexpr Tones kOutline = {50, 60};
constexpr Tones kOutlineVariant = {80, 30};
constexpr Tones kShadow = {0, 0};
constexpr Tones kInverseSurface = {20, 90};
constexpr Tones kInverseOnSurface = {95, 20};

}  // namespace

TonalSpotPalettes tonalSpotPalettes(Argb seed) {
  const double hue = hctFromArgb(seed).hue;
  return {TonalPalette::fromHueAndChroma(hue, kPrimaryChroma),
          TonalPalette::fromHueAndChroma(hue, kSecondaryChroma),
          TonalPalette::fromHueAndChroma(hue + kTertiaryHueShift, kTertiaryChroma),
          TonalPalette::fromHueAndChroma(hue, kNeutralChroma),
          TonalPalette::fromHueAndChroma(hue, kNeutralVariantChroma),
          TonalPalette::fromHueAndChroma(kErrorHue, kErrorChroma)};
}

ColorScheme tonalSpotScheme(Argb seed, Brightness brightness) {
  const TonalSpotPalettes p = tonalSpotPalettes(seed);
  const bool dark = brightness == Brightness::dark;
  const auto at = [dark](const TonalPalette& palette, Tones tones) {
    return palette.tone(dark ? tones.dark : tones.light);
  };

  ColorScheme s;
  s.brightness = brightness;
  s.primary = at(p.primary, kAccent);
  s.onPrimary = at(p.primary, kOnAccent);
  s.primaryContainer = at(p.primary, kAccentContainer);
  s.onPrimaryContainer = at(p.primary, kOnAccentContainer);
  s.secondary = at(p.secondary, kAccent);
  s.onSecondary = at(p.secondary, kOnAccent);
  s.secondaryContainer = at(p.secondary, kAccentContainer);
  s.onSecondaryContainer = at(p.secondary, kOnAccentContainer);
  s.tertiary = at(p.tertiary, kAccent);
  s.onTertiary = at(p.tertiary, kOnAccent);
  s.tertiaryContainer = at(p.tertiary, kAccentContainer);
  s.onTertiaryContainer = at(p.tertiary, kOnAccentContainer);
  s.error = at(p.error, kAccent);
  s.onError = at(p.error, kOnAccent);
  s.errorContainer = at(p.error, kAccentContainer);
  s.onErrorContainer = at(p.error, kOnAccentContainer);

  s.surface = at(p.neutral, kSurface);
  s.onSurface = at(p.neutral, kOnSurface);
  s.background = s.surface;
  s.onBackground = s.onSurface;
  s.surfaceVariant = at(p.neutralVariant, kSurfaceVariant);
  s.onSurfaceVariant = at(p.neutralVariant, kOnSurfaceVariant);
  s.surfaceDim = at(p.neutral, kSurfaceDim);
  s.surfaceBright = at(p.neutral, kSurfaceBright);
  s.surfaceContainerLowest = at(p.neutral, kContainerLowest);
  s.surfaceContainerLow = at(p.neutral, kContainerLow);
  s.surfaceContainer = at(p.neutral, kContainer);
  s.surfaceContainerHigh = at(p.neutral, kContainerHigh);
  s.surfaceContainerHighest = at(p.neutral, kContainerHighest);
  s.surfaceTint = s.primary;

  s.outline = at(p.neutralVariant, kOutline);
  s.outlineVariant = at(p.neutralVariant, kOutlineVariant);
  s.shadow = at(p.neutral, kShadow);
  s.scrim = s.shadow;
  s.inverseSurface = at(p.neutral, kInverseSurface);
  s.inverseOnSurface = at(p.neutral, kInverseOnSurface);
  s.inversePrimary = at(p.primary, kInverseAccent);
  return s;
}

}  // namespace tolvar
