#pragma once
/// The detail card's two lists, "what the photo gives away" and "what cleaning leaves", as texts in
/// the catalogue's language; and the object that reads them off the UI thread for the selected photo.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <QVariantList>

#include "di/app_strings_provider.hpp"
#include "di/clv_controller.hpp"
#include "logic/inventory/inventory.hpp"
#include "logic/strip/residual.hpp"

namespace clarvo {

/// Lines shown at most in the card; the rest is one "N more" line. A hostile file's hundreds of tags
/// stay out of the window's layout.
inline constexpr std::size_t kMaxDetailLines = 200;

struct DetailLine {
  std::string label;  ///< the tag's name as the file gives it, or a catalogue word
  std::string value;
  bool alert = false;  ///< identifies a device, a person, a place or a moment
  friend bool operator==(const DetailLine&, const DetailLine&) = default;
};

struct DetailSection {
  std::string title;
  std::vector<DetailLine> lines;
  friend bool operator==(const DetailSection&, const DetailSection&) = default;
};

struct DetailLists {
  std::vector<DetailSection> givesAway;  ///< by group, at most kMaxDetailLines lines in all
  std::string givesAwayMore;             ///< "N more" when lines were left out, else empty
  std::vector<std::string> leaves;       ///< one plain line per residual item
  std::string leavesMore;
  /// What the thorough option does about the leftovers, or that nothing is left.
  std::string leavesNote;
};

/// The section title of a group: EXIF directories as "EXIF · <word>".
std::string groupTitle(const AppStrings& strings, InventoryGroup group);
/// `text` with every character that changes the direction of the text around it (embeddings,
/// overrides, isolates and marks) written out as "[U+202E]": a name from a file cannot then show
/// "gpj.exe" as "exe.jpg".
std::string withVisibleDirectionMarks(std::string_view text);
/// The plain line of one residual item.
std::string residualLine(const AppStrings& strings, const ResidualItem& item);
/// Both lists of a photo. `inventory` or `residual` absent: that list is empty.
DetailLists detailLists(const AppStrings& strings, const PhotoInventory* inventory,
                        const ResidualReport* residual, bool thorough);

/// What one background read of a photo found.
struct PhotoDetailData {
  std::optional<PhotoInventory> inventory;
  std::optional<ResidualReport> residual;
};
/// Reads both reports of one file; bounded by the engine, never throws.
PhotoDetailData readPhotoDetail(const std::string& path);

/// The selected photo's lists for the card: read on a worker when the selection (or its analysis)
/// changes, so a large or hostile file never holds the window; only the newest answer is shown.
class ClvPhotoDetail : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(PhotoDetailModel)
  Q_PROPERTY(QObject* controller READ controller WRITE setController NOTIFY controllerChanged)
  Q_PROPERTY(QObject* strings READ strings WRITE setStrings NOTIFY stringsChanged)
  Q_PROPERTY(bool loading READ loading NOTIFY changed)
  /// [{title, lines: [{label, value, alert}]}]
  Q_PROPERTY(QVariantList givesAway READ givesAway NOTIFY changed)
  Q_PROPERTY(QString givesAwayMore READ givesAwayMore NOTIFY changed)
  Q_PROPERTY(QStringList leaves READ leaves NOTIFY changed)
  Q_PROPERTY(QString leavesMore READ leavesMore NOTIFY changed)
  Q_PROPERTY(QString leavesNote READ leavesNote NOTIFY changed)

 public:
  explicit ClvPhotoDetail(QObject* parent = nullptr);
  ~ClvPhotoDetail() override;

  QObject* controller() const { return controller_; }
  void setController(QObject* controller);
  QObject* strings() const { return strings_; }
  void setStrings(QObject* strings);

  bool loading() const { return loading_; }
  QVariantList givesAway() const;
  QString givesAwayMore() const;
  QStringList leaves() const;
  QString leavesMore() const;
  QString leavesNote() const;

 signals:
  void controllerChanged();
  void stringsChanged();
  void changed();

 private:
  void follow();
  void retext();
  const AppStrings& appStrings() const;

  QPointer<ClvController> controller_;
  QPointer<AppStringsNotifier> strings_;
  QThreadPool pool_;
  std::optional<std::string> path_;        ///< the photo being shown or read
  std::optional<PhotoMetadata> analysis_;  ///< its analysis when the read began
  std::uint64_t generation_ = 0;           ///< answers of older reads are dropped
  std::shared_ptr<const PhotoDetailData> data_;
  bool thorough_ = false;
  bool loading_ = false;
  DetailLists lists_;
};

}  // namespace clarvo
