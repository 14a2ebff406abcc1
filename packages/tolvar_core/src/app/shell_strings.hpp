#pragma once
/// The window shell's own texts in every interface language, and the language menu's names.

#include <array>
#include <string>
#include <string_view>

#include "app/tolvar_locale.hpp"

namespace tolvar {

/// The shell's texts for one language. Views of constants that live for the whole run.
struct TolvarShellStrings {
  std::string_view switchToDark;       ///< theme switch tooltip while the mode is light
  std::string_view switchToSystem;     ///< theme switch tooltip while the mode is dark
  std::string_view switchToLight;      ///< theme switch tooltip while the mode is system
  std::string_view interfaceLanguage;  ///< language menu tooltip
  std::string_view aboutLabel;         ///< About entry of the header's menu
  std::string_view freeNotice;         ///< a line of the About dialog
  std::string_view licenseNotice;      ///< the About dialog's last line; "{license}" names the licence
  std::string_view tagline;            ///< the maker's line, in the About dialog and the footer
  std::string_view feedbackLabel;      ///< footer link text; "{host}" stands for the site's host name
};

/// The texts of `locale`; a value outside the sixteen languages gets English.
const TolvarShellStrings& tolvarShellStringsFor(TolvarLocale locale);

struct TolvarLocaleName {
  TolvarLocale locale;
  std::string_view name;
};

/// Each language under its own name, in menu order; the same in every interface language.
inline constexpr std::array<TolvarLocaleName, 16> tolvarLocaleNames = {{
    {TolvarLocale::en, "English"},
    {TolvarLocale::ru, "Русский"},
    {TolvarLocale::id, "Bahasa Indonesia"},
    {TolvarLocale::cs, "Čeština"},
    {TolvarLocale::de, "Deutsch"},
    {TolvarLocale::es, "Español"},
    {TolvarLocale::fr, "Français"},
    {TolvarLocale::it, "Italiano"},
    {TolvarLocale::nl, "Nederlands"},
    {TolvarLocale::pl, "Polski"},
    {TolvarLocale::pt, "Português"},
    {TolvarLocale::sv, "Svenska"},
    {TolvarLocale::tr, "Türkçe"},
    {TolvarLocale::zh, "中文"},
    {TolvarLocale::ja, "日本語"},
    {TolvarLocale::ko, "한국어"},
}};

/// The menu name of `locale`, or its two-letter code when the table has none (empty for a value
/// that is no language at all).
std::string_view tolvarLocaleDisplayName(TolvarLocale locale);

/// The host part of a site address: the address without its scheme and without a trailing "/".
std::string_view tolvarSiteHost(std::string_view website);

/// `strings.feedbackLabel` with "{host}" replaced by the host of `website`.
std::string tolvarFeedbackLabel(const TolvarShellStrings& strings, std::string_view website);

/// `strings.licenseNotice` with "{license}" replaced by `license` (e.g. "MIT").
std::string tolvarLicenseNotice(const TolvarShellStrings& strings, std::string_view license);

/// The footer's credit line: company, " — ", tagline, " · ", feedback label.
std::string tolvarFooterLine(std::string_view company, const TolvarShellStrings& strings,
                             std::string_view website);

}  // namespace tolvar
