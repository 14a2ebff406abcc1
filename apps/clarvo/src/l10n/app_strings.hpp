#pragma once
/// The main screen's string catalogue: one immutable catalogue per interface language.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "app/tolvar_locale.hpp"
#include "detail_words.hpp"
#include "movie_words.hpp"
#include "phone_words.hpp"
#include "surface_words.hpp"
#include "thorough_words.hpp"
#include "window_words.hpp"

namespace clarvo {

/// Every text of the control panel and the results view. Text members return views of constants that
/// live for the whole run; count members build a new text around a count with the language's plural rule.
class AppStrings {
 public:
  virtual ~AppStrings() = default;

  virtual std::string_view filesHeader() const = 0;
  virtual std::string_view addFiles() const = 0;
  virtual std::string_view clearList() const = 0;
  virtual std::string_view emptyFiles() const = 0;
  virtual std::string_view modeCopy() const = 0;
  virtual std::string_view modeCopySub() const = 0;
  virtual std::string_view modeInPlace() const = 0;
  virtual std::string_view modeInPlaceSub() const = 0;
  virtual std::string_view infoText() const = 0;
  /// Label of the main action for `n` listed files: bare for exactly one file, counted otherwise.
  virtual std::string applyButton(std::int64_t n) const = 0;
  /// Message after a run in which `n` photos were cleaned and none failed.
  virtual std::string doneNote(std::int64_t n) const = 0;
  /// Message after a run in which `n` photos failed.
  virtual std::string failedNote(std::int64_t n) const = 0;
  virtual std::string_view idleTitle() const = 0;
  virtual std::string_view idleSubtitle() const = 0;
  /// Heading of the results list for `n` listed files.
  virtual std::string photosLine(std::int64_t n) const = 0;
  virtual std::string_view selectHint() const = 0;
  virtual std::string_view statusReplaced() const = 0;
  virtual std::string_view statusCopy() const = 0;
  virtual std::string_view statusFailed() const = 0;
  virtual std::string_view unsupportedNote() const = 0;
  /// Badge line of a listed photo whose file is no longer there.
  virtual std::string_view missingNote() const = 0;
  virtual std::string_view badgeExif() const = 0;
  virtual std::string_view badgeXmp() const = 0;
  virtual std::string_view badgeIptc() const = 0;
  virtual std::string_view badgeComment() const = 0;
  virtual std::string_view badgeText() const = 0;
  virtual std::string_view badgeGps() const = 0;
  virtual std::string_view badgeClean() const = 0;
  virtual std::string_view remove() const = 0;
  virtual std::string_view gpsWarning() const = 0;
  virtual std::string_view labelCamera() const = 0;
  virtual std::string_view labelDate() const = 0;
  virtual std::string_view labelDimensions() const = 0;

  // Beside the texts above: run options, what a run did to a row, and the detail card's lists.
  virtual std::string_view optionThorough() const = 0;
  virtual std::string_view optionKeepOrientation() const = 0;
  virtual std::string_view showInFolder() const = 0;
  virtual std::string_view removeFromList() const = 0;
  virtual std::string_view statusSkipped() const = 0;
  virtual std::string_view badgeResidual() const = 0;
  virtual std::string_view givesAwayTitle() const = 0;
  virtual std::string_view leavesTitle() const = 0;
  virtual std::string_view leavesNothing() const = 0;
  virtual std::string_view leavesHint() const = 0;
  virtual std::string_view leavesHintOn() const = 0;
  virtual std::string_view residualThumbnail() const = 0;
  virtual std::string_view residualAppendedImage() const = 0;
  virtual std::string_view residualAppendedExif() const = 0;
  virtual std::string_view residualAppendedGps() const = 0;
  virtual std::string_view residualDataAfterEnd() const = 0;
  virtual std::string_view residualBetweenScans() const = 0;
  virtual std::string_view residualTime() const = 0;
  virtual std::string_view residualRenderingXmp() const = 0;
  virtual std::string_view readingDetail() const = 0;
  /// A maker segment's line; `segment` names it ("APP12 OLYMPUS").
  virtual std::string residualMaker(std::string_view segment) const = 0;
  virtual std::string residualUnknownBox(std::string_view box) const = 0;
  /// "12.3 KB removed" in the language's units and decimal mark.
  virtual std::string bytesRemoved(std::int64_t bytes) const = 0;
  /// The name of the clean copy a run wrote.
  virtual std::string savedAs(std::string_view name) const = 0;
  /// What a bounded list leaves out: "{n} more".
  virtual std::string moreItems(std::int64_t n) const = 0;
  /// A byte count in the language's units: "980 B", "12.3 KB", "4.1 MB".
  virtual std::string byteSize(std::int64_t bytes) const = 0;
  virtual std::string_view groupImage() const = 0;
  virtual std::string_view groupCapture() const = 0;
  virtual std::string_view groupLocation() const = 0;
  virtual std::string_view groupInterop() const = 0;
  virtual std::string_view groupThumbnail() const = 0;
  virtual std::string_view groupComments() const = 0;
  virtual std::string_view groupPngText() const = 0;
  virtual std::string_view labelPosition() const = 0;
  virtual std::string_view labelAltitude() const = 0;
  virtual std::string_view hemisphereNorth() const = 0;
  virtual std::string_view hemisphereSouth() const = 0;
  virtual std::string_view hemisphereEast() const = 0;
  virtual std::string_view hemisphereWest() const = 0;
  /// One GPS coordinate: degrees with six decimals and the hemisphere's word, in the language's order.
  virtual std::string coordinate(double degrees, std::string_view hemisphere) const = 0;
  /// A value the file holds as binary data, or as compressed text, of `bytes` bytes.
  virtual std::string binaryValue(std::int64_t bytes) const = 0;
  virtual std::string compressedValue(std::int64_t bytes) const = 0;
  /// A row's status when a run removed nothing from it.
  virtual std::string_view statusNothing() const = 0;
  // Why a row failed, one per kind of failure a run reports.
  virtual std::string_view failNotAFile() const = 0;
  virtual std::string_view failPermission() const = 0;
  virtual std::string_view failNoSpace() const = 0;
  virtual std::string_view failNameTooLong() const = 0;
  virtual std::string_view failNoMemory() const = 0;
  virtual std::string_view failChanged() const = 0;
  virtual std::string_view failInUse() const = 0;
  virtual std::string_view failRead() const = 0;
  virtual std::string_view failWrite() const = 0;
  virtual std::string_view failVerify() const = 0;
  virtual std::string_view failReadOnlyDisk() const = 0;
  virtual std::string_view failMountPoint() const = 0;
  /// In place: another program saved a newer version under the name as it was replaced; that is kept.
  virtual std::string_view failNewerKept() const = 0;
  /// The decimal mark of numbers in the language ("2.8", "2,8").
  virtual std::string_view decimalSeparator() const = 0;
  /// The words the detail card decodes values with.
  virtual const DetailWords& detailWords() const = 0;
  /// More of the card's values, and the right-click entries' report.
  virtual const WindowWords& windowWords() const = 0;
  virtual const MovieWords& movieWords() const = 0;
  /// The words for what phones keep beyond the headers, and why a file is left as it is.
  virtual const PhoneWords& phoneWords() const = 0;
  /// Why a video is left as it is, the list heading's counts, a video's length.
  virtual const SurfaceWords& surfaceWords() const = 0;
  /// The list heading: "3 photos", or with videos among them "3 photos, 1 video" ("1 video" alone).
  virtual std::string filesLine(std::int64_t photos, std::int64_t videos) const = 0;
  /// The words for what the thorough strip keeps after a photo.
  virtual const ThoroughWords& thoroughWords() const = 0;

 protected:
  AppStrings() = default;
  AppStrings(const AppStrings&) = delete;
  AppStrings& operator=(const AppStrings&) = delete;
};

struct AppStringTable;

/// The one implementation of the members, reading the texts from a language's constant table
/// (app_strings_<code>.cpp), so a translation is data and never code.
class TableAppStrings : public AppStrings {
 public:
  std::string_view filesHeader() const override;
  std::string_view addFiles() const override;
  std::string_view clearList() const override;
  std::string_view emptyFiles() const override;
  std::string_view modeCopy() const override;
  std::string_view modeCopySub() const override;
  std::string_view modeInPlace() const override;
  std::string_view modeInPlaceSub() const override;
  std::string_view infoText() const override;
  std::string applyButton(std::int64_t n) const override;
  std::string doneNote(std::int64_t n) const override;
  std::string failedNote(std::int64_t n) const override;
  std::string_view idleTitle() const override;
  std::string_view idleSubtitle() const override;
  std::string photosLine(std::int64_t n) const override;
  std::string_view selectHint() const override;
  std::string_view statusReplaced() const override;
  std::string_view statusCopy() const override;
  std::string_view statusFailed() const override;
  std::string_view unsupportedNote() const override;
  std::string_view missingNote() const override;
  std::string_view badgeExif() const override;
  std::string_view badgeXmp() const override;
  std::string_view badgeIptc() const override;
  std::string_view badgeComment() const override;
  std::string_view badgeText() const override;
  std::string_view badgeGps() const override;
  std::string_view badgeClean() const override;
  std::string_view remove() const override;
  std::string_view gpsWarning() const override;
  std::string_view labelCamera() const override;
  std::string_view labelDate() const override;
  std::string_view labelDimensions() const override;
  std::string_view optionThorough() const override;
  std::string_view optionKeepOrientation() const override;
  std::string_view showInFolder() const override;
  std::string_view removeFromList() const override;
  std::string_view statusSkipped() const override;
  std::string_view badgeResidual() const override;
  std::string_view givesAwayTitle() const override;
  std::string_view leavesTitle() const override;
  std::string_view leavesNothing() const override;
  std::string_view leavesHint() const override;
  std::string_view leavesHintOn() const override;
  std::string_view residualThumbnail() const override;
  std::string_view residualAppendedImage() const override;
  std::string_view residualAppendedExif() const override;
  std::string_view residualAppendedGps() const override;
  std::string_view residualDataAfterEnd() const override;
  std::string_view residualBetweenScans() const override;
  std::string_view residualTime() const override;
  std::string_view residualRenderingXmp() const override;
  std::string_view readingDetail() const override;
  std::string residualMaker(std::string_view segment) const override;
  std::string residualUnknownBox(std::string_view box) const override;
  std::string bytesRemoved(std::int64_t bytes) const override;
  std::string savedAs(std::string_view name) const override;
  std::string moreItems(std::int64_t n) const override;
  std::string byteSize(std::int64_t bytes) const override;
  std::string_view groupImage() const override;
  std::string_view groupCapture() const override;
  std::string_view groupLocation() const override;
  std::string_view groupInterop() const override;
  std::string_view groupThumbnail() const override;
  std::string_view groupComments() const override;
  std::string_view groupPngText() const override;
  std::string_view labelPosition() const override;
  std::string_view labelAltitude() const override;
  std::string_view hemisphereNorth() const override;
  std::string_view hemisphereSouth() const override;
  std::string_view hemisphereEast() const override;
  std::string_view hemisphereWest() const override;
  std::string coordinate(double degrees, std::string_view hemisphere) const override;
  std::string binaryValue(std::int64_t bytes) const override;
  std::string compressedValue(std::int64_t bytes) const override;
  std::string_view statusNothing() const override;
  std::string_view failNotAFile() const override;
  std::string_view failPermission() const override;
  std::string_view failNoSpace() const override;
  std::string_view failNameTooLong() const override;
  std::string_view failNoMemory() const override;
  std::string_view failChanged() const override;
  std::string_view failInUse() const override;
  std::string_view failRead() const override;
  std::string_view failWrite() const override;
  std::string_view failVerify() const override;
  std::string_view failReadOnlyDisk() const override;
  std::string_view failMountPoint() const override;
  std::string_view failNewerKept() const override;
  std::string_view decimalSeparator() const override;
  const DetailWords& detailWords() const override;
  const WindowWords& windowWords() const override;
  const MovieWords& movieWords() const override;
  const PhoneWords& phoneWords() const override;
  const SurfaceWords& surfaceWords() const override;
  std::string filesLine(std::int64_t photos, std::int64_t videos) const override;
  const ThoroughWords& thoroughWords() const override;

 protected:
  virtual const AppStringTable& table() const = 0;
};

// One class per language; each has a single shared instance and no state of its own.
#define CLARVO_DECLARE_APP_STRINGS(Name)          \
  class Name final : public TableAppStrings {     \
   public:                                        \
    static const Name& instance();                \
                                                  \
   private:                                       \
    Name() = default;                             \
    const AppStringTable& table() const override; \
  };
CLARVO_DECLARE_APP_STRINGS(AppStringsCs)
CLARVO_DECLARE_APP_STRINGS(AppStringsDe)
CLARVO_DECLARE_APP_STRINGS(AppStringsEn)
CLARVO_DECLARE_APP_STRINGS(AppStringsEs)
CLARVO_DECLARE_APP_STRINGS(AppStringsFr)
CLARVO_DECLARE_APP_STRINGS(AppStringsId)
CLARVO_DECLARE_APP_STRINGS(AppStringsIt)
CLARVO_DECLARE_APP_STRINGS(AppStringsJa)
CLARVO_DECLARE_APP_STRINGS(AppStringsKo)
CLARVO_DECLARE_APP_STRINGS(AppStringsNl)
CLARVO_DECLARE_APP_STRINGS(AppStringsPl)
CLARVO_DECLARE_APP_STRINGS(AppStringsPt)
CLARVO_DECLARE_APP_STRINGS(AppStringsRu)
CLARVO_DECLARE_APP_STRINGS(AppStringsSv)
CLARVO_DECLARE_APP_STRINGS(AppStringsTr)
CLARVO_DECLARE_APP_STRINGS(AppStringsZh)
#undef CLARVO_DECLARE_APP_STRINGS

/// `text` with its first `mark` (such as "{size}") replaced by `value`.
std::string replaced(std::string_view text, std::string_view mark, std::string_view value);

/// The catalogue of `locale`; a value outside the sixteen languages gets English.
const AppStrings& appStringsFor(tolvar::TolvarLocale locale);

/// A text member by its key, for a binding layer that looks texts up by name.
struct AppStringTextKey {
  std::string_view name;
  std::string_view (AppStrings::*get)() const;
};

/// A count member by its key.
struct AppStringCountKey {
  std::string_view name;
  std::string (AppStrings::*get)(std::int64_t) const;
};

/// Every key of the catalogue, texts and counts each in the order the screens list them.
struct AppStringKeys {
  std::span<const AppStringTextKey> texts;
  std::span<const AppStringCountKey> counts;
};
AppStringKeys appStringKeys();
/// The keys added beside the screen's original catalogue (run options, row results, detail lists).
AppStringKeys appStringMoreKeys();

}  // namespace clarvo
