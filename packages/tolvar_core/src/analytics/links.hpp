#pragma once
/// The addresses the window shell opens: the maker's feedback page, with tracking parameters.

#include <string>
#include <string_view>

#include "app/app_spec.hpp"
#include "app/tolvar_locale.hpp"

namespace tolvar {

/// The feedback page in `locale`: site/feedback/ for English, site/<code>/feedback/ otherwise,
/// built on `spec.website` without its trailing slashes.
std::string tolvarFeedbackUrl(const AppSpec& spec, TolvarLocale locale);

/// `url` with utm_source (the app id), utm_medium (`medium`) and utm_campaign ("v" + version)
/// appended after '?' or, when the address already has a query, after '&'.
std::string tolvarTrackedUrl(const AppSpec& spec, std::string_view url, std::string_view medium);

/// A URL query component: letters, digits and - . _ ~ kept, space as '+', every other byte as %XX.
std::string encodeQueryComponent(std::string_view text);

}  // namespace tolvar
