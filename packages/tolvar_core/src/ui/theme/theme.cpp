#include "ui/theme/theme.hpp"

namespace tolvar {

namespace {

// App bars lie flat and rise one step only while content scrolls beneath them.
constexpr double kAppBarElevation = 0.0;
constexpr double kAppBarScrolledUnderElevation = 1.0;
// Cards are flat, outlined tiles: a hairline border instead of a shadow.
constexpr double kCardElevation = 0.0;
constexpr double kCardCornerRadius = 12.0;
constexpr double kCardBorderWidth = 1.0;
// Half opacity (0.5 × 255, rounded) keeps the card border quieter than the outline variant itself.
constexpr Argb kHalfOpaque = 0x80;
// Dividers take no more room than the line they draw.
constexpr double kDividerSpace = 1.0;
// Fields and buttons share a slightly tighter rounding than cards so they read as nested inside them.
constexpr double kTextFieldCornerRadius = 10.0;
constexpr double kButtonCornerRadius = 10.0;

Argb withAlpha(Argb colour, Argb alpha) {
  return (alpha << 24) | (colour & 0x00FFFFFFu);
}

}  // namespace

ThemeMode themeModeFromSetting(const std::optional<std::string>& stored) {
  if (stored == "light") return ThemeMode::light;
  if (stored == "dark") return ThemeMode::dark;
  return ThemeMode::system;
}

TolvarThemeData TolvarTheme::base(Brightness brightness) {
  TolvarThemeData theme;
  theme.brightness = brightness;
  theme.seed = kTolvarSeedColor;
  theme.scheme = tonalSpotScheme(kTolvarSeedColor, brightness);

  theme.pageBackground = theme.scheme.surfaceContainerLowest;
  theme.appBarBackground = theme.scheme.surface;
  theme.appBarElevation = kAppBarElevation;
  theme.appBarScrolledUnderElevation = kAppBarScrolledUnderElevation;

  theme.cardColor = theme.scheme.surfaceContainerLow;
  theme.cardElevation = kCardElevation;
  theme.cardCornerRadius = kCardCornerRadius;
  theme.cardBorderWidth = kCardBorderWidth;
  theme.cardBorderColor = withAlpha(theme.scheme.outlineVariant, kHalfOpaque);

  theme.dividerSpace = kDividerSpace;

  theme.textFieldDense = true;
  theme.textFieldFilled = false;
  theme.textFieldOutlined = true;
  theme.textFieldCornerRadius = kTextFieldCornerRadius;

  theme.buttonCornerRadius = kButtonCornerRadius;
  return theme;
}

}  // namespace tolvar
