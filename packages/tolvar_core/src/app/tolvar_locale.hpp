#pragma once
/// The sixteen interface languages, in the order the language menu and the app root list them.

#include <array>
#include <optional>
#include <string_view>

namespace tolvar {

enum class TolvarLocale { en, ru, id, cs, de, es, fr, it, nl, pl, pt, sv, tr, zh, ja, ko };

inline constexpr std::array<TolvarLocale, 16> kTolvarLocales = {
    TolvarLocale::en, TolvarLocale::ru, TolvarLocale::id, TolvarLocale::cs, TolvarLocale::de, TolvarLocale::es,
    TolvarLocale::fr, TolvarLocale::it, TolvarLocale::nl, TolvarLocale::pl, TolvarLocale::pt, TolvarLocale::sv,
    TolvarLocale::tr, TolvarLocale::zh, TolvarLocale::ja, TolvarLocale::ko};

/// The two-letter ISO 639-1 code, which is also the value's name in the settings.
constexpr std::string_view localeName(TolvarLocale locale) {
  constexpr std::array<std::string_view, 16> names = {"en", "ru", "id", "cs", "de", "es", "fr", "it",
                                                      "nl", "pl", "pt", "sv", "tr", "zh", "ja", "ko"};
  return names[static_cast<std::size_t>(locale)];
}

/// The value whose name is exactly `name`, searched in enumeration order.
constexpr std::optional<TolvarLocale> localeFromName(std::string_view name) {
  for (TolvarLocale l : kTolvarLocales)
    if (localeName(l) == name) return l;
  return std::nullopt;
}

}  // namespace tolvar
