#pragma once
/// Choosing the interface language at start: from TOLVAR_LOCALE, the saved setting, the installer's
/// choice and the system locale, in that order.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/app_spec.hpp"
#include "app/tolvar_locale.hpp"
#include "platform/environment.hpp"
#include "services/settings.hpp"

namespace tolvar {

/// Settings key of the chosen language; its value is the language's code.
inline constexpr std::string_view kLocaleSettingKey = "locale";
/// Environment variable that overrides the language on every start.
inline constexpr std::string_view kLocaleVariable = "TOLVAR_LOCALE";

/// Reads a language from free text: trimmed and lower-cased, cut at the first '-' or '_', then a
/// code ("pt", from " PT_br ") or one of the two names "english" and "russian". Anything else is absent.
std::optional<TolvarLocale> parseLocale(std::string_view text);

/// The first candidate that parses, in the order environment, saved, installer, system; else English.
TolvarLocale resolveLocale(const std::optional<std::string>& env, const std::optional<std::string>& saved,
                           const std::optional<std::string>& installer,
                           const std::optional<std::string>& system);

/// The locale name of the first non-empty LC_ALL, LC_MESSAGES, LANG, without its ".codeset" and
/// "@modifier" ("de_DE.UTF-8@euro" → "de_DE"); absent when all are unset or empty.
std::optional<std::string> posixLocaleName(const EnvLookup& env);

/// The user's locale name: Windows' own ("de-DE"), elsewhere `posixLocaleName` of the process.
std::optional<std::string> systemLocaleName();

/// Where start-up takes its inputs from; tests replace each.
struct LocaleInputs {
  EnvLookup env;
  /// The installer's language for an app id (the registry on Windows).
  std::function<std::optional<std::string>(std::string_view appId)> installer;
  std::function<std::optional<std::string>()> systemLocale;

  static LocaleInputs fromSystem();
};

struct LocaleStart {
  TolvarLocale locale = TolvarLocale::en;
  /// The write that saved `locale`, present only when no language was saved before.
  std::optional<SettingsWrite> saving;
};

/// The language at start. The installer's value (and the AppSpec) are only asked for when no language
/// is saved, and only then is the result saved, without waiting for the write.
LocaleStart startLocale(SettingsService& settings, const std::function<const AppSpec&()>& spec,
                        const LocaleInputs& inputs = LocaleInputs::fromSystem());

}  // namespace tolvar
