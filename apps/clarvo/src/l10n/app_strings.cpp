/*
 * Serves the interface texts of one language out of its AppStringTable, reached through table().
 * Plain texts are returned as stored; counted texts go through countText, which picks a form by
 * the language's plural rule and fills in the number; texts with another mark go through
 * `replaced`. Numbers become digits through integers, so the C locale has no say and the table
 * supplies the decimal separator. appStringsFor picks the language object, and the key lists at
 * the end pair names with member functions.
 */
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
  // In C++ the remainder takes the sign of n: -7 % 10 is -7, and adding 10 before the second
  // remainder gives 3. For 27 the sum is 17 and the result 7.
  return (n % 10 + 10) % 10;
}
constexpr std::int64_t lastTwoDigits(std::int64_t n) {
  return (n % 100 + 100) % 100;
}

// The few form shared by Polish and Russian. 22 ends in 2 and passes; 12 and 112 also end in 2,
// but their last two digits are 12, which the second test rules out.
constexpr bool isSlavicFew(std::int64_t n) {
  const std::int64_t d = lastDigit(n);
  const std::int64_t dd = lastTwoDigits(n);
  return d >= 2 && d <= 4 && !(dd >= 12 && dd <= 14);
}

// Picks one of the three forms by the table's rule, then puts n into it. The start value is
// `other`, so only the cases for one and few need to override it.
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
  // A language may leave its one or few form empty. The fallback has to come before filling, or
  // the count would be shown as an empty text.
  if (form.empty()) form = forms.other;
  return fillCount(form, n);
}

}  // namespace

// Returns on the first test that matches, so `other` is what remains. The same count can differ by
// rule: 21 is `other` for Polish but `one` for Russian, and 22 is `other` for Czech but `few` for
// Polish and Russian.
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
      // 11 and 111 end in 1 yet take `other`: the second test stops them here, and isSlavicFew
      // rejects them too because their last digit is 1.
      if (lastDigit(n) == 1 && lastTwoDigits(n) != 11) return PluralCategory::one;
      if (isSlavicFew(n)) return PluralCategory::few;
      return PluralCategory::other;
    case PluralRule::oneOther:
      return n == 1 ? PluralCategory::one : PluralCategory::other;
    // Languages with this rule need only the `other` form of a counted text; countText does not
    // read their `one` and `few`.
    case PluralRule::invariant:
      break;
  }
  return PluralCategory::other;
}

// Builds the result from left to right in a new string: the text before a mark, the digits, and so
// on. With n = 12, "{n} of {n}" becomes "12 of 12".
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
    // The search resumes in the source text behind the mark, not in the output, so inserted digits
    // are not scanned and each pass moves forward.
    from = at + kCountPlaceholder.size();
  }
  // The text behind the last mark. Where there is no mark at all, `from` is still 0 and this
  // copies the whole text.
  out.append(text.substr(from));
  return out;
}

// This and the similar getters below hand out views, not copies: a view must not outlive the
// characters that the table's own view points to.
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

// The single-file text also goes through fillCount, so a language that wants the number there can
// write "{n}" and get 1. A count of 0 takes the other text, and no plural rule is consulted, even
// in languages with a few form.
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
// Comes from a constant above, not from the table, so a language cannot change it; the same holds
// for XMP, IPTC and GPS. The comment, text and clean badges are read from the table.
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

std::string_view TableAppStrings::optionThorough() const {
  return table().optionThorough;
}
std::string_view TableAppStrings::optionKeepOrientation() const {
  return table().optionKeepOrientation;
}
std::string_view TableAppStrings::showInFolder() const {
  return table().showInFolder;
}
std::string_view TableAppStrings::removeFromList() const {
  return table().removeFromList;
}
std::string_view TableAppStrings::statusSkipped() const {
  return table().statusSkipped;
}
std::string_view TableAppStrings::badgeResidual() const {
  return table().badgeResidual;
}
std::string_view TableAppStrings::givesAwayTitle() const {
  return table().givesAwayTitle;
}
std::string_view TableAppStrings::leavesTitle() const {
  return table().leavesTitle;
}
std::string_view TableAppStrings::leavesNothing() const {
  return table().leavesNothing;
}
std::string_view TableAppStrings::leavesHint() const {
  return table().leavesHint;
}
std::string_view TableAppStrings::leavesHintOn() const {
  return table().leavesHintOn;
}
std::string_view TableAppStrings::residualThumbnail() const {
  return table().residualThumbnail;
}
std::string_view TableAppStrings::residualAppendedImage() const {
  return table().residualAppendedImage;
}
std::string_view TableAppStrings::residualAppendedExif() const {
  return table().residualAppendedExif;
}
std::string_view TableAppStrings::residualAppendedGps() const {
  return table().residualAppendedGps;
}
std::string_view TableAppStrings::residualDataAfterEnd() const {
  return table().residualDataAfterEnd;
}
std::string_view TableAppStrings::residualBetweenScans() const {
  return table().residualBetweenScans;
}
std::string_view TableAppStrings::residualTime() const {
  return table().residualTime;
}
std::string_view TableAppStrings::residualRenderingXmp() const {
  return table().residualRenderingXmp;
}
std::string_view TableAppStrings::readingDetail() const {
  return table().readingDetail;
}

// Unlike fillCount, fills only the first occurrence of the mark. A text without the mark comes
// back unchanged, and the value is dropped without an error.
std::string replaced(std::string_view text, std::string_view mark, std::string_view value) {
  std::string out(text);
  if (const auto at = out.find(mark); at != std::string::npos) out.replace(at, mark.size(), value);
  return out;
}

std::string TableAppStrings::residualMaker(std::string_view segment) const {
  return replaced(table().residualMaker, "{segment}", segment);
}
std::string TableAppStrings::residualUnknownBox(std::string_view box) const {
  return replaced(table().residualUnknownBox, "{box}", box);
}
std::string TableAppStrings::bytesRemoved(std::int64_t bytes) const {
  return replaced(table().bytesRemoved, "{size}", byteSize(bytes));
}
std::string TableAppStrings::savedAs(std::string_view name) const {
  return replaced(table().savedAs, "{name}", name);
}
std::string TableAppStrings::moreItems(std::int64_t n) const {
  return countText(table(), table().moreItems, n);
}
// Shows sizes below 1024 as whole bytes, then in the kilo unit, then in the mega unit, which is
// the largest: 5 GiB reads 5120 MB. A negative size counts as 0. For 1536 bytes the tenths are 15,
// shown as 1.5 where the separator is a point.
std::string TableAppStrings::byteSize(std::int64_t bytes) const {
  constexpr std::int64_t kKilo = 1024;  // as the Windows file manager counts
  const AppStringTable& t = table();
  if (bytes < 0) bytes = 0;
  if (bytes < kKilo) return std::to_string(bytes) + ' ' + std::string(t.unitByte);
  // One decimal in tenths, rounded half up, in integers so no locale reaches the digits. A size
  // that rounds up to 1024 KB is shown as 1.0 MB.
  const bool mega = (bytes * 10 + kKilo / 2) / kKilo >= 10 * kKilo;
  // The unit is chosen from the rounded tenths of a KB, not from the raw size: MB begins at
  // 1048525 bytes, 51 short of a full one. Comparing raw bytes would let such a size read 1024 KB.
  const std::int64_t unit = mega ? kKilo * kKilo : kKilo;
  const std::int64_t tenths = (bytes * 10 + unit / 2) / unit;
  std::string text = std::to_string(tenths / 10);
  // Below 100 units one decimal is shown, from 100 on none: 204800 bytes gives 2000 tenths and
  // reads 200 KB.
  if (tenths < 1000) text += std::string(t.decimalSeparator) + std::to_string(tenths % 10);
  return text + ' ' + std::string(mega ? t.unitMega : t.unitKilo);
}

std::string_view TableAppStrings::groupImage() const {
  return table().groupImage;
}
std::string_view TableAppStrings::groupCapture() const {
  return table().groupCapture;
}
std::string_view TableAppStrings::groupLocation() const {
  return table().groupLocation;
}
std::string_view TableAppStrings::groupInterop() const {
  return table().groupInterop;
}
std::string_view TableAppStrings::groupThumbnail() const {
  return table().groupThumbnail;
}
std::string_view TableAppStrings::groupComments() const {
  return table().groupComments;
}
std::string_view TableAppStrings::groupPngText() const {
  return table().groupPngText;
}
std::string_view TableAppStrings::labelPosition() const {
  return table().labelPosition;
}
std::string_view TableAppStrings::labelAltitude() const {
  return table().labelAltitude;
}
std::string_view TableAppStrings::hemisphereNorth() const {
  return table().hemisphereNorth;
}
std::string_view TableAppStrings::hemisphereSouth() const {
  return table().hemisphereSouth;
}
std::string_view TableAppStrings::hemisphereEast() const {
  return table().hemisphereEast;
}
std::string_view TableAppStrings::hemisphereWest() const {
  return table().hemisphereWest;
}
// Takes degrees without a sign, since the hemisphere word tells the side. A negative value would
// break both the rounding by adding 0.5 and the padding below, so the caller has to pass the
// absolute value.
std::string TableAppStrings::coordinate(double degrees, std::string_view hemisphere) const {
  // Six decimals place a point to about a decimetre; integers keep any locale out of the digits.
  const auto micro = static_cast<std::int64_t>(degrees * 1e6 + 0.5);
  std::string fraction = std::to_string(micro % 1000000);
  // to_string drops leading zeros, and in a fraction they count. For 50.0755, micro is 50075500
  // and the remainder 75500; one zero in front makes "075500". Without it the value would read
  // 50.75500.
  fraction.insert(0, 6 - fraction.size(), '0');
  const std::string text = std::to_string(micro / 1000000) + std::string(table().decimalSeparator) + fraction;
  return replaced(replaced(table().coordinate, "{deg}", text), "{hemi}", hemisphere);
}
std::string TableAppStrings::binaryValue(std::int64_t bytes) const {
  return replaced(table().binaryValue, "{size}", byteSize(bytes));
}
std::string TableAppStrings::compressedValue(std::int64_t bytes) const {
  return replaced(table().compressedValue, "{size}", byteSize(bytes));
}
std::string_view TableAppStrings::statusNothing() const {
  return table().statusNothing;
}
std::string_view TableAppStrings::failNotAFile() const {
  return table().failNotAFile;
}
std::string_view TableAppStrings::failPermission() const {
  return table().failPermission;
}
std::string_view TableAppStrings::failNoSpace() const {
  return table().failNoSpace;
}
std::string_view TableAppStrings::failNameTooLong() const {
  return table().failNameTooLong;
}
std::string_view TableAppStrings::failNoMemory() const {
  return table().failNoMemory;
}
std::string_view TableAppStrings::failChanged() const {
  return table().failChanged;
}
std::string_view TableAppStrings::failInUse() const {
  return table().failInUse;
}
std::string_view TableAppStrings::failRead() const {
  return table().failRead;
}
std::string_view TableAppStrings::failWrite() const {
  return table().failWrite;
}
std::string_view TableAppStrings::failVerify() const {
  return table().failVerify;
}
std::string_view TableAppStrings::failReadOnlyDisk() const {
  return table().failReadOnlyDisk;
}
std::string_view TableAppStrings::failMountPoint() const {
  return table().failMountPoint;
}
std::string_view TableAppStrings::failNewerKept() const {
  return table().replacing.failNewerKept;
}
std::string_view TableAppStrings::decimalSeparator() const {
  return table().decimalSeparator;
}
// Here and in the getters for the other word groups the caller gets a reference to a whole group
// in the table and reads its fields directly; nothing is copied.
const DetailWords& TableAppStrings::detailWords() const {
  return table().details;
}
const WindowWords& TableAppStrings::windowWords() const {
  return table().window;
}
const MovieWords& TableAppStrings::movieWords() const {
  return table().movies;
}
const PhoneWords& TableAppStrings::phoneWords() const {
  return table().phones;
}
const SurfaceWords& TableAppStrings::surfaceWords() const {
  return table().surfaces;
}
// Leaves out the kind that has no files. Without videos the line is photosLine, even when both
// counts are 0, so an empty list still gets a text. With both kinds, the two counted phrases go
// into the language's own sentence, which decides their order.
std::string TableAppStrings::filesLine(std::int64_t photos, std::int64_t videos) const {
  if (videos <= 0) return photosLine(photos);
  const SurfaceWords& w = table().surfaces;
  // SurfaceWords keeps the three forms as separate fields; the braces build a CountForms in its
  // order: one, few, other. Swapping two would still compile and give the wrong grammar.
  const std::string counted = countText(table(), {w.videosOne, w.videosFew, w.videosOther}, videos);
  if (photos <= 0) return counted;
  std::string line(w.photosAndVideos);
  const auto put = [&](std::string_view mark, const std::string& text) {
    if (const auto at = line.find(mark); at != std::string::npos) line.replace(at, mark.size(), text);
  };
  put("{photos}", photosLine(photos));
  put("{videos}", counted);
  return line;
}
const ThoroughWords& TableAppStrings::thoroughWords() const {
  return table().thorough;
}

// Flattens the group into one list of views; the characters are not copied. A new entry in one of
// the lists is picked up by its range, but a new field shows up only once it is added here by
// hand.
std::vector<std::string_view> allWindowWords(const WindowWords& w) {
  std::vector<std::string_view> all(w.lightSource.begin(), w.lightSource.end());
  all.push_back(w.standardLight);
  all.insert(all.end(), w.sceneCaptureType.begin(), w.sceneCaptureType.end());
  for (const auto word : {w.normal, w.soft, w.hard, w.low, w.high}) all.push_back(word);
  all.insert(all.end(), w.gainControl.begin(), w.gainControl.end());
  all.insert(all.end(), w.customRendered.begin(), w.customRendered.end());
  all.insert(all.end(), w.yCbCrPositioning.begin(), w.yCbCrPositioning.end());
  all.insert(all.end(), w.fileSource.begin(), w.fileSource.end());
  for (const auto word : {w.directlyPhotographed, w.notifyCopies, w.notifyReplaced, w.notifyBody,
                          w.notifyShow, w.addToFiles, w.addedToFiles, w.addToThunar, w.addedToThunar})
    all.push_back(word);
  return all;
}

// Same scheme as allWindowWords, for the detail card's words. Empty texts are kept, so a word's
// position does not depend on whether a language has filled in the ones before it.
std::vector<std::string_view> allDetailWords(const DetailWords& w) {
  std::vector<std::string_view> all{w.allDetails,    w.labelLens,     w.labelCameraSerial, w.labelLensSerial,
                                    w.labelImageId,  w.labelOwner,    w.labelAuthor,       w.labelCopyright,
                                    w.labelSoftware, w.labelComputer, w.labelHistory,      w.labelDigitised,
                                    w.labelModified, w.labelPlace,    w.labelThumbnail,    w.thumbnailValue,
                                    w.makerNoteValue};
  all.insert(all.end(), w.orientation.begin(), w.orientation.end());
  for (const auto word : {w.flashFired, w.flashNotFired, w.flashAlwaysOn, w.flashOff, w.flashAutoMode,
                          w.flashRedEye, w.flashNone})
    all.push_back(word);
  all.insert(all.end(), w.exposureProgram.begin(), w.exposureProgram.end());
  all.insert(all.end(), w.meteringMode.begin(), w.meteringMode.end());
  for (const auto word : {w.meteringOther, w.wordAuto, w.wordManual, w.autoBracket, w.uncalibrated,
                          w.unitInches, w.unitCentimetres, w.aboveSeaLevel, w.belowSeaLevel})
    all.push_back(word);
  return all;
}

// Returns a reference, so the caller owns nothing. With no default in the switch, a compiler can
// warn when a locale is added to the enumeration and has no case here.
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
  // A locale value without a case gets English. The return is needed as well because running off
  // the end of a function with a result is undefined behaviour.
  return AppStringsEn::instance();
}

// Pairs each name with a pointer to an AppStrings member function, not with a text, so one list
// works for every language: the pointer is applied to an object such as appStringsFor returns.
AppStringKeys appStringKeys() {
  // Static, so the array outlives the call and the result may go on referring to it. The size is
  // written out: one entry too many fails to compile, but one too few leaves an empty entry at the
  // end. Change the number with the list.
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
  // Kept apart from the texts because these functions take a count and return a new string, so
  // their pointers have another type. applyButton belongs here by its signature, though it uses no
  // plural rule.
  static constexpr std::array<AppStringCountKey, 4> counts = {{
      {"applyButton", &AppStrings::applyButton},
      {"doneNote", &AppStrings::doneNote},
      {"failedNote", &AppStrings::failedNote},
      {"photosLine", &AppStrings::photosLine},
  }};
  return {texts, counts};
}

// Continues appStringKeys with more texts that need no argument; no name is in both lists, so the
// two can be joined without duplicates. Texts such as savedAs, coordinate and moreItems, which
// take an argument, are in neither.
AppStringKeys appStringMoreKeys() {
  static constexpr std::array<AppStringTextKey, 47> texts = {{
      {"optionThorough", &AppStrings::optionThorough},
      {"optionKeepOrientation", &AppStrings::optionKeepOrientation},
      {"showInFolder", &AppStrings::showInFolder},
      {"removeFromList", &AppStrings::removeFromList},
      {"statusSkipped", &AppStrings::statusSkipped},
      {"badgeResidual", &AppStrings::badgeResidual},
      {"givesAwayTitle", &AppStrings::givesAwayTitle},
      {"leavesTitle", &AppStrings::leavesTitle},
      {"leavesNothing", &AppStrings::leavesNothing},
      {"leavesHint", &AppStrings::leavesHint},
      {"leavesHintOn", &AppStrings::leavesHintOn},
      {"residualThumbnail", &AppStrings::residualThumbnail},
      {"residualAppendedImage", &AppStrings::residualAppendedImage},
      {"residualAppendedExif", &AppStrings::residualAppendedExif},
      {"residualAppendedGps", &AppStrings::residualAppendedGps},
      {"residualDataAfterEnd", &AppStrings::residualDataAfterEnd},
      {"residualBetweenScans", &AppStrings::residualBetweenScans},
      {"residualTime", &AppStrings::residualTime},
      {"residualRenderingXmp", &AppStrings::residualRenderingXmp},
      {"readingDetail", &AppStrings::readingDetail},
      {"groupImage", &AppStrings::groupImage},
      {"groupCapture", &AppStrings::groupCapture},
      {"groupLocation", &AppStrings::groupLocation},
      {"groupInterop", &AppStrings::groupInterop},
      {"groupThumbnail", &AppStrings::groupThumbnail},
      {"groupComments", &AppStrings::groupComments},
      {"groupPngText", &AppStrings::groupPngText},
      {"labelPosition", &AppStrings::labelPosition},
      {"labelAltitude", &AppStrings::labelAltitude},
      {"hemisphereNorth", &AppStrings::hemisphereNorth},
      {"hemisphereSouth", &AppStrings::hemisphereSouth},
      {"hemisphereEast", &AppStrings::hemisphereEast},
      {"hemisphereWest", &AppStrings::hemisphereWest},
      {"statusNothing", &AppStrings::statusNothing},
      {"failNotAFile", &AppStrings::failNotAFile},
      {"failPermission", &AppStrings::failPermission},
      {"failNoSpace", &AppStrings::failNoSpace},
      {"failNameTooLong", &AppStrings::failNameTooLong},
      {"failNoMemory", &AppStrings::failNoMemory},
      {"failChanged", &AppStrings::failChanged},
      {"failInUse", &AppStrings::failInUse},
      {"failRead", &AppStrings::failRead},
      {"failWrite", &AppStrings::failWrite},
      {"failVerify", &AppStrings::failVerify},
      {"failReadOnlyDisk", &AppStrings::failReadOnlyDisk},
      {"failMountPoint", &AppStrings::failMountPoint},
      {"failNewerKept", &AppStrings::failNewerKept},
  }};
  return {texts, {}};
}

}  // namespace clarvo
