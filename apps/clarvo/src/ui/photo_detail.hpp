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

#include "details/photo_details.hpp"
#include "di/app_strings_provider.hpp"
#include "di/clv_controller.hpp"
#include "logic/inventory/inventory.hpp"
#include "logic/strip/residual.hpp"

namespace clarvo {

/// Everything the card lists below its top line, in the catalogue's language.
struct DetailLists {
  std::vector<DetailItem> summary;  ///< what identifies the photo (see PhotoDetails)
  std::vector<DetailGroup> groups;  ///< "All details"
  std::string more;                 ///< "N more" when items were left out, else empty
  std::vector<std::string> leaves;  ///< one plain line per residual item
  std::vector<bool> leavesAlert;    ///< per line: it names a device, a person, a place or a moment
  std::string leavesMore;
  /// What the thorough option does about the leftovers, or that nothing is left.
  std::string leavesNote;
};

/// The plain line of one residual item.
std::string residualLine(const AppStrings& strings, const ResidualItem& item);
/// Both lists of a photo. `inventory` or `residual` absent: that list is empty.
DetailLists detailLists(const AppStrings& strings, const PhotoInventory* inventory,
                        const ResidualReport* residual, bool thorough);
/// What the analysis alone tells of the photo (camera and moment taken), shown while the full read
/// is under way, in the words the full list will use.
std::vector<DetailItem> quickSummary(const AppStrings& strings, const PhotoMetadata& analysis);

/// What one background read of a photo found.
struct PhotoDetailData {
  std::optional<PhotoInventory> inventory;
  std::optional<ResidualReport> residual;
};
/// Reads both reports of one file; bounded by the engine, never throws.
PhotoDetailData readPhotoDetail(const std::string& path);

/// The selected photo's lists for the card: read and put into words on a worker when the selection
/// (its analysis, the language or the thorough option) changes, so a large or hostile file never
/// holds the window; only the newest answer is shown.
class ClvPhotoDetail : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(PhotoDetailModel)
  Q_PROPERTY(QObject* controller READ controller WRITE setController NOTIFY controllerChanged)
  Q_PROPERTY(QObject* strings READ strings WRITE setStrings NOTIFY stringsChanged)
  Q_PROPERTY(bool loading READ loading NOTIFY changed)
  /// [{key, label, value}]: what identifies the photo
  Q_PROPERTY(QVariantList summary READ summary NOTIFY changed)
  /// [{title, lines: [{label, value, alert}]}]: every item, grouped
  Q_PROPERTY(QVariantList sections READ sections NOTIFY changed)
  Q_PROPERTY(QString more READ more NOTIFY changed)
  Q_PROPERTY(QString allDetailsTitle READ allDetailsTitle NOTIFY changed)
  Q_PROPERTY(QStringList leaves READ leaves NOTIFY changed)
  Q_PROPERTY(QVariantList leavesAlert READ leavesAlert NOTIFY changed)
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
  QVariantList summary() const;
  QVariantList sections() const;
  QString more() const;
  QString allDetailsTitle() const;
  QStringList leaves() const;
  QVariantList leavesAlert() const;
  QString leavesMore() const;
  QString leavesNote() const;

 signals:
  void controllerChanged();
  void stringsChanged();
  void changed();
  /// Another photo is shown (or none): its card starts at the top.
  void photoChanged();

 private:
  void follow();
  /// Puts the data read into words on the worker; the lists change when it answers.
  void retext();
  void show(DetailLists lists);
  const AppStrings& appStrings() const;

  QPointer<ClvController> controller_;
  QPointer<AppStringsNotifier> strings_;
  QThreadPool pool_;
  std::optional<std::string> path_;              ///< the photo being shown or read
  std::optional<PhotoMetadata> analysis_;        ///< its analysis when the read began
  std::optional<StripOutcome> outcome_;          ///< and its last run's outcome
  std::uint64_t generation_ = 0;                 ///< answers of older reads are dropped
  std::shared_ptr<const PhotoDetailData> data_;  ///< shared with the worker that words it
  bool thorough_ = false;
  bool loading_ = false;
  DetailLists lists_;
};

}  // namespace clarvo
