#pragma once
/// Material 3 colour schemes generated from one seed colour ("tonal spot": calm, low to medium colour).

#include "ui/theme/hct.hpp"
#include "ui/theme/tonal_palette.hpp"

namespace tolvar {

/// Whether a scheme draws dark content on light surfaces or the reverse.
enum class Brightness { light, dark };

/// The five palettes a seed gives, plus the fixed red error palette.
struct TonalSpotPalettes {
  TonalPalette primary;
  TonalPalette secondary;
  TonalPalette tertiary;
  TonalPalette neutral;
  TonalPalette neutralVariant;
  TonalPalette error;
};

/// Every colour role of a Material 3 scheme, as opaque ARGB.
struct ColorScheme {
  Brightness brightness = Brightness::light;

  Argb primary = 0;
  Argb onPrimary = 0;
  Argb primaryContainer = 0;
  Argb onPrimaryContainer = 0;
  Argb secondary = 0;
  Argb onSecondary = 0;
  Argb secondaryContainer = 0;
  Argb onSecondaryContainer = 0;
  Argb tertiary = 0;
  Argb onTertiary = 0;
  Argb tertiaryContainer = 0;
  Argb onTertiaryContainer = 0;
  Argb error = 0;
  Argb onError = 0;
  Argb errorContainer = 0;
  Argb onErrorContainer = 0;

  Argb background = 0;
  Argb onBackground = 0;
  Argb surface = 0;
  Argb onSurface = 0;
  Argb surfaceVariant = 0;
  Argb onSurfaceVariant = 0;
  Argb surfaceDim = 0;
  Argb surfaceBright = 0;
  Argb surfaceContainerLowest = 0;
  Argb surfaceContainerLow = 0;
  Argb surfaceContainer = 0;
  Argb surfaceContainerHigh = 0;
  Argb surfaceContainerHighest = 0;
  Argb surfaceTint = 0;

  Argb outline = 0;
  Argb outlineVariant = 0;
  Argb shadow = 0;
  Argb scrim = 0;
  Argb inverseSurface = 0;
  Argb inverseOnSurface = 0;
  Argb inversePrimary = 0;

  bool operator==(const ColorScheme&) const = default;
};

/// The tonal-spot palettes of a seed: primary at the seed's hue with chroma 36, secondary 16,
/// tertiary 60° further round with chroma 24, neutral 6, neutral variant 8; error is hue 25, chroma 84.
TonalSpotPalettes tonalSpotPalettes(Argb seed);

/// The tonal-spot scheme of a seed at standard contrast.
ColorScheme tonalSpotScheme(Argb seed, Brightness brightness);

}  // namespace tolvar
