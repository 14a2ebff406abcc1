/*
 * Turns loosely written language texts into supported languages and picks the one to start with.
 * startLocale gathers the candidates, resolveLocale tries them in rank order through parseLocale,
 * and a text that does not parse passes the turn to the next. With nothing saved before, the
 * result goes back into the settings.
 */
#include "app/locale.hpp"

#include <array>

#include "platform/installer_language.hpp"
#include "platform/unicode.hpp"

namespace tolvar {

namespace {

// The only full language names understood, besides the codes.
struct LanguageName {
  std::string_view name;
  TolvarLocale locale;
};
constexpr std::array<LanguageName, 2> kLanguageNames = {
    {{"english", TolvarLocale::en}, {"russian", TolvarLocale::ru}}};

// The order is POSIX precedence: LC_ALL overrides the single category, and LANG is the default.
constexpr std::array<std::string_view, 3> kPosixLocaleVariables = {"LC_ALL", "LC_MESSAGES", "LANG"};

char asciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::optional<TolvarLocale> parseLocale(std::string_view text) {
  const std::string_view trimmed = trimWhitespace(text);
  if (trimmed.empty()) return std::nullopt;
  std::string first;
  for (char c : trimmed) {
    if (c == '-' || c == '_') break;
    first += asciiLower(c);
  }
  for (const auto& [name, locale] : kLanguageNames)
    if (first == name) return locale;
  // Only an exact code matches here: "de_DE" was cut to "de" and is found, while "deutsch" is
  // absent.
  return localeFromName(first);
}

TolvarLocale resolveLocale(const std::optional<std::string>& env, const std::optional<std::string>& saved,
                           const std::optional<std::string>& installer,
                           const std::optional<std::string>& system) {
  for (const auto* candidate : {&env, &saved, &installer, &system}) {
    if (!*candidate) continue;
    if (auto locale = parseLocale(**candidate)) return *locale;
  }
  return TolvarLocale::en;
}

std::optional<std::string> posixLocaleName(const EnvLookup& env) {
  for (std::string_view variable : kPosixLocaleVariables) {
    auto value = env(variable);
    if (!value || value->empty()) continue;
    // The first non-empty variable decides even if it names no supported language: LC_ALL="C"
    // hides LANG="de_DE".
    return value->substr(0, value->find_first_of(".@"));
  }
  return std::nullopt;
}

LocaleInputs LocaleInputs::fromSystem() {
  return LocaleInputs{
      .env = processEnvironment(),
      .installer = [](std::string_view appId) { return readInstallerLanguage(appId); },
      .systemLocale = [] { return systemLocaleName(); },
  };
}

LocaleStart startLocale(SettingsService& settings, const std::function<const AppSpec&()>& spec,
                        const LocaleInputs& inputs) {
  const std::optional<std::string> saved = settings.getString(kLocaleSettingKey);
  std::optional<std::string> installer;
  // Presence counts, not readability: a saved "xx" also skips the installer, so the system locale
  // is the next candidate.
  if (!saved) installer = inputs.installer(spec().id);
  const std::optional<std::string> env = inputs.env(kLocaleVariable);
  // On a first run the environment's override takes part in this choice, so it is what gets saved.
  LocaleStart start{.locale = resolveLocale(env, saved, installer, inputs.systemLocale()), .saving = {}};
  // Only a first run (or a lost or damaged key) saves what start-up chose.
  if (!saved) start.saving = settings.setString(kLocaleSettingKey, std::string(localeName(start.locale)));
  return start;
}

}  // namespace tolvar
