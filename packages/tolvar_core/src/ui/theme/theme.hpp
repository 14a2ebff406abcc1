#pragma once
/// The frame's theme: the user's theme mode and the light and dark looks of every program of the family.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "ui/theme/hct.hpp"
#include "ui/theme/scheme.hpp"

namespace tolvar {

/// Light, dark, or whatever the operating system is set to; declared in the order of the theme switch.
enum class ThemeMode { system, light, dark };

inline constexpr std::array<ThemeMode, 3> kThemeModes = {ThemeMode::system, ThemeMode::light,
                                                         ThemeMode::dark};

/// "system", "light" or "dark": the mode's name, which is also its stored form.
constexpr std::string_view themeModeName(ThemeMode mode) {
  switch (mode) {
    case ThemeMode::light:
      return "light";
    case ThemeMode::dark:
      return "dark";
    case ThemeMode::system:
      break;
  }
  return "system";  // also for a value cast from outside the enumeration
}

/// The mode a stored value stands for: exactly "light" or "dark", anything else (absent, "Dark") is system.
ThemeMode themeModeFromSetting(const std::optional<std::string>& stored);

/// The mode one press of the theme switch leads to: system → light → dark → system.
constexpr ThemeMode nextThemeMode(ThemeMode mode) {
  switch (mode) {
    case ThemeMode::system:
      return ThemeMode::light;
    case ThemeMode::light:
      return ThemeMode::dark;
    case ThemeMode::dark:
      break;
  }
  return ThemeMode::system;
}

/// Seed of every scheme of the family: an opaque indigo blue.
inline constexpr Argb kTolvarSeedColor = 0xFF3D5AFE;

/// One complete look, ready for the UI layer: the generated scheme plus the family's component choices.
/// Lengths are logical pixels.
struct TolvarThemeData {
  Brightness brightness = Brightness::light;
  Argb seed = kTolvarSeedColor;
  ColorScheme scheme;

  Argb pageBackground = 0;
  Argb appBarBackground = 0;
  double appBarElevation = 0.0;
  double appBarScrolledUnderElevation = 0.0;

  Argb cardColor = 0;
  double cardElevation = 0.0;
  double cardCornerRadius = 0.0;
  double cardBorderWidth = 0.0;
  /// Outline-variant at half opacity (alpha 0x80).
  Argb cardBorderColor = 0;

  double dividerSpace = 0.0;

  bool textFieldDense = false;
  bool textFieldFilled = false;
  bool textFieldOutlined = false;
  double textFieldCornerRadius = 0.0;

  /// Shared by filled, outlined and text buttons.
  double buttonCornerRadius = 0.0;

  bool operator==(const TolvarThemeData&) const = default;
};

/// Builds the family's two looks; holds nothing.
class TolvarTheme {
 public:
  static TolvarThemeData light() { return base(Brightness::light); }
  static TolvarThemeData dark() { return base(Brightness::dark); }

 private:
  static TolvarThemeData base(Brightness brightness);
};

}  // namespace tolvar
