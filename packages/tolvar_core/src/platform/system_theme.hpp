#pragma once
/// Whether the operating system asks programs for a dark look.

#include <optional>

namespace tolvar {

/// True for dark, false for light, absent when the system does not say (the Windows personalisation
/// value "AppsUseLightTheme"; elsewhere the desktop is asked by the UI layer).
std::optional<bool> systemPrefersDark();

}  // namespace tolvar
