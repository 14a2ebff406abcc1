#include "app_strings.hpp"

#include <array>
#include <cstddef>

#include "app_string_table.hpp"

namespace clarvo {
namespace {

// Metadata kinds keep their technical names in every language.
constexpr std::string_view kBadgeExif = "EXIF";
constexpr std::string_view kBadgeXmp = "XMP";
constexpr std::string_view kBadgeIptc = "IPTC";
constexpr std::string_view kBadgeGps = "GPS";

constexpr std::string_view kCountPlaceholder = "{n}";

// Remainders are taken non-negative so that no count, however odd, picks a wrong branch.
constexpr std::int64_t lastDigit(std::int64_t n) {
  return (n % 10 + 10) % 10;
}
constexpr std::int64_t lastTwoDigits(std::int64_t n) {
  return (n % 100 + 100) % 100;
}

constexpr bool isSlavicFew(std::int64_t n) {
  const std::int64_t d = lastDigit(n);
  const std::int64_t dd = lastTwoDigits(n);
  return d >= 2 && d <= 4 && !(dd >= 12 && dd <= 14);
}

std::string countText(const AppStringTable& table, const CountForms& forms, std::int64_t n) {
  std::string_view form = forms.other;
  switch (pluralCategory(table.pluralRule, n)) {
    case PluralCategory::one:
      form = forms.one;
      break;
    case PluralCategory::few:
      form = forms.few;
      break;
    case PluralCategory::other:
      break;
  }
  if (form.empty()) form = forms.other;
  return fillCount(form, n);
}

}  // namespace

PluralCategory pluralCategory(PluralRule rule, std::int64_t n) {
  switch (rule) {
    case PluralRule::czech:
      // Czech looks at the whole number: 21 and 22 are "other".
      if (n == 1) return PluralCategory::one;
      if (n >= 2 && n <= 4) return PluralCategory::few;
      return PluralCategory::other;
    case PluralRule::polish:
      if (n == 1) return PluralCategory::one;
      if (isSlavicFew(n)) return PluralCategory::few;
      return PluralCategory::other;
    case PluralRule::russian:
      if (lastDigit(n) == 1 && lastTwoDigits(n) != 11) return PluralCategory::one;
      if (isSlavicFew(n)) return PluralCategory::few;
      return PluralCategory::other;
    case PluralRule::oneOther:
      return n == 1 ? PluralCategory::one : PluralCategory::other;
    case PluralRule::invariant:
      break;
  }
  return PluralCategory::other;
}

std::string fillCount(std::string_view text, std::int64_t n) {
  // std::to_string writes plain ASCII digits whatever the C locale says.
  const std::string digits = std::to_string(n);
  std::string out;
  out.reserve(text.size() + digits.size());
  std::size_t from = 0;
  for (std::size_t at = text.find(kCountPlaceholder); at != std::string_view::npos;
       at = text.find(kCountPlaceholder, from)) {
    out.append(text.substr(from, at - from));
    out.append(digits);
    from = at + kCountPlaceholder.size();
  }
  out.append(text.substr(from));
  return out;
}

std::string_view TableAppStrings::filesHeader() const {
  return table().filesHeader;
}
std::string_view TableAppStrings::addFiles() const {
  return table().addFiles;
}
std::string_view TableAppStrings::clearList() const {
  return table().clearList;
}
std::string_view TableAppStrings::emptyFiles() const {
  return table().emptyFiles;
}
std::string_view TableAppStrings::modeCopy() const {
  return table().modeCopy;
}
std::string_view TableAppStrings::modeCopySub() const {
  return table().modeCopySub;
}
std::string_view TableAppStrings::modeInPlace() const {
  return table().modeInPlace;
}
std::string_view TableAppStrings::modeInPlaceSub() const {
  return table().modeInPlaceSub;
}
std::string_view TableAppStrings::infoText() const {
  return table().infoText;
}

std::string TableAppStrings::applyButton(std::int64_t n) const {
  // Not a plural choice: only a single file drops the count.
  return fillCount(n == 1 ? table().applyButtonOne : table().applyButtonOther, n);
}
std::string TableAppStrings::doneNote(std::int64_t n) const {
  return countText(table(), table().doneNote, n);
}
std::string TableAppStrings::failedNote(std::int64_t n) const {
  return countText(table(), table().failedNote, n);
}
std::string TableAppStrings::photosLine(std::int64_t n) const {
  return countText(table(), table().photosLine, n);
}

std::string_view TableAppStrings::idleTitle() const {
  return table().idleTitle;
}
std::string_view TableAppStrings::idleSubtitle() const {
  return table().idleSubtitle;
}
std::string_view TableAppStrings::selectHint() const {
  return table().selectHint;
}
std::string_view TableAppStrings::statusReplaced() const {
  return table().statusReplaced;
}
std::string_view TableAppStrings::statusCopy() const {
  return table().statusCopy;
}
std::string_view TableAppStrings::statusFailed() const {
  return table().statusFailed;
}
std::string_view TableAppStrings::unsupportedNote() const {
  return table().unsupportedNote;
}
std::string_view TableAppStrings::missingNote() const {
  return table().missingNote;
}
std::string_view TableAppStrings::badgeExif() const {
  return kBadgeExif;
}
std::string_view TableAppStrings::badgeXmp() const {
  return kBadgeXmp;
}
std::string_view TableAppStrings::badgeIptc() const {
  return kBadgeIptc;
}
std::string_view TableAppStrings::badgeComment() const {
  return table().badgeComment;
}
std::string_view TableAppStrings::badgeText() const {
  return table().badgeText;
}
std::string_view TableAppStrings::badgeGps() const {
  return kBadgeGps;
}
std::string_view TableAppStrings::badgeClean() const {
  return table().badgeClean;
}
std::string_view TableAppStrings::remove() const {
  return table().remove;
}
std::string_view TableAppStrings::gpsWarning() const {
  return table().gpsWarning;
}
std::string_view TableAppStrings::labelCamera() const {
  return table().labelCamera;
}
std::string_view TableAppStrings::labelDate() const {
  return table().labelDate;
}
std::string_view TableAppStrings::labelDimensions() const {
  return table().labelDimensions;
}

const AppStrings& appStringsFor(tolvar::TolvarLocale locale) {
  using tolvar::TolvarLocale;
  switch (locale) {
    case TolvarLocale::en:
      return AppStringsEn::instance();
    case TolvarLocale::ru:
      return AppStringsRu::instance();
    case TolvarLocale::id:
      return AppStringsId::instance();
    case TolvarLocale::cs:
      return AppStringsCs::instance();
    case TolvarLocale::de:
      return AppStringsDe::instance();
    case TolvarLocale::es:
      return AppStringsEs::instance();
    case TolvarLocale::fr:
      return AppStringsFr::instance();
    case TolvarLocale::it:
      return AppStringsIt::instance();
    case TolvarLocale::nl:
      return AppStringsNl::instance();
    case TolvarLocale::pl:
      return AppStringsPl::instance();
    case TolvarLocale::pt:
      return AppStringsPt::instance();
    case TolvarLocale::sv:
      return AppStringsSv::instance();
    case TolvarLocale::tr:
      return AppStringsTr::instance();
    case TolvarLocale::zh:
      return AppStringsZh::instance();
    case TolvarLocale::ja:
      return AppStringsJa::instance();
    case TolvarLocale::ko:
      return AppStringsKo::instance();
  }
  return AppStringsEn::instance();
}

AppStringKeys appStringKeys() {
  static constexpr std::array<AppStringTextKey, 29> texts = {{
      {"filesHeader", &AppStrings::filesHeader},
      {"addFiles", &AppStrings::addFiles},
      {"clearList", &AppStrings::clearList},
      {"emptyFiles", &AppStrings::emptyFiles},
      {"modeCopy", &AppStrings::modeCopy},
      {"modeCopySub", &AppStrings::modeCopySub},
      {"modeInPlace", &AppStrings::modeInPlace},
      {"modeInPlaceSub", &AppStrings::modeInPlaceSub},
      {"infoText", &AppStrings::infoText},
      {"idleTitle", &AppStrings::idleTitle},
      {"idleSubtitle", &AppStrings::idleSubtitle},
      {"selectHint", &AppStrings::selectHint},
      {"statusReplaced", &AppStrings::statusReplaced},
      {"statusCopy", &AppStrings::statusCopy},
      {"statusFailed", &AppStrings::statusFailed},
      {"unsupportedNote", &AppStrings::unsupportedNote},
      {"missingNote", &AppStrings::missingNote},
      {"badgeExif", &AppStrings::badgeExif},
      {"badgeXmp", &AppStrings::badgeXmp},
      {"badgeIptc", &AppStrings::badgeIptc},
      {"badgeComment", &AppStrings::badgeComment},
      {"badgeText", &AppStrings::badgeText},
      {"badgeGps", &AppStrings::badgeGps},
      {"badgeClean", &AppStrings::badgeClean},
      {"remove", &AppStrings::remove},
      {"gpsWarning", &AppStrings::gpsWarning},
      {"labelCamera", &AppStrings::labelCamera},
      {"labelDate", &AppStrings::labelDate},
      {"labelDimensions", &AppStrings::labelDimensions},
  }};
  static constexpr std::array<AppStringCountKey, 4> counts = {{
      {"applyButton", &AppStrings::applyButton},
      {"doneNote", &AppStrings::doneNote},
      {"failedNote", &AppStrings::failedNote},
      {"photosLine", &AppStrings::photosLine},
  }};
  return {texts, counts};
}

}  // namespace clarvo
