#pragma once
/// The main screen's string catalogue: one immutable catalogue per interface language.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "app/tolvar_locale.hpp"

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

}  // namespace clarvo
