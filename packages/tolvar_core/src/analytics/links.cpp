/*
 * Builds web addresses from an app's spec: the feedback page for a locale, and any address
 * extended with tracking parameters whose values pass through the query encoder.
 */
#include "analytics/links.hpp"

namespace tolvar {

namespace {

bool isUnreserved(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

}  // namespace

std::string tolvarFeedbackUrl(const AppSpec& spec, TolvarLocale locale) {
  // Trims only the view, so the spec keeps its slashes and the path below never starts with two.
  std::string_view site = spec.website;
  while (!site.empty() && site.back() == '/') site.remove_suffix(1);
  std::string url(site);
  if (locale != TolvarLocale::en) (url += '/') += localeName(locale);
  url += "/feedback/";
  return url;
}

std::string tolvarTrackedUrl(const AppSpec& spec, std::string_view url, std::string_view medium) {
  std::string tracked(url);
  // Only the first parameter needs this choice; the later ones always follow '&'.
  tracked += url.find('?') == std::string_view::npos ? '?' : '&';
  tracked += "utm_source=" + encodeQueryComponent(spec.id);
  tracked += "&utm_medium=" + encodeQueryComponent(medium);
  tracked += "&utm_campaign=" + encodeQueryComponent("v" + spec.version);
  return tracked;
}

std::string encodeQueryComponent(std::string_view text) {
  constexpr std::string_view kHexDigits = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(text.size());
  for (char c : text) {
    if (isUnreserved(c)) {
      encoded += c;
    } else if (c == ' ') {
      encoded += '+';
    } else {
      // A plain char may be negative, which would break the table index; as unsigned, 0xC3 picks
      // entries 12 and 3 and becomes %C3.
      const auto byte = static_cast<unsigned char>(c);
      encoded += '%';
      encoded += kHexDigits[byte >> 4];
      encoded += kHexDigits[byte & 0x0F];
    }
  }
  return encoded;
}

}  // namespace tolvar
