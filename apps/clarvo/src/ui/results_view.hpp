#pragma once
/// What the results view shows, decided here rather than in QML: the badge line, the status word,
/// the row list as a model whose rows change one by one, and the selected photo's detail card.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QPointer>
#include <QQmlParserStatus>
#include <QThreadPool>

#include "di/app_strings_provider.hpp"
#include "di/clv_controller.hpp"
#include "logic/strip/residual.hpp"

namespace clarvo {

/// The badge line of a row (a failed row shows why instead): empty without an analysis,
/// `unsupportedNote` for an unsupported photo, else the metadata kinds found joined by " · ", or `badgeClean`
/// when there are none; a video's line starts with its length and names its tags.
std::string badges(const AppStrings& strings, const PhotoMetadata* analysis);

/// Why a file is left as it is, in the interface's language: a video, a damaged HEIC, a HEIF layout
/// not read, or (for anything else) that it is no photo the program reads.
std::string declineNote(const AppStrings& strings, const Decline& decline);
/// The row is a video: a movie the analysis read, or one it recognised and declined.
bool isVideoRow(const PhotoMetadata* analysis);
/// A video's length as a player shows it: "0:03", "12:05", "1:02:03".
std::string durationText(double seconds);
/// Whether the badge line is shown in the error colour: the photo carries EXIF, XMP, IPTC, a comment
/// or text, a video tags or XMP (GPS alone, none, unsupported or not analysed: the muted colour).
bool badgesAlert(const PhotoMetadata* analysis);

enum class StatusTone { primary, muted, error };
struct RowStatus {
  std::string text;
  StatusTone tone;
  friend bool operator==(const RowStatus&, const RowStatus&) = default;
};
/// The status word after a run, absent when the photo was not in the last run. Bytes removed say how
/// the cleaned form was written (`runMode`: replaced in place or a clean copy); nothing removed means
/// nothing was written, and the row says so (`statusNothing`) in the muted colour.
/// A skipped photo (no JPEG or PNG the walks follow) gets `statusSkipped` in the muted colour, never
/// a success word.
std::optional<RowStatus> status(const AppStrings& strings, const StripOutcome* outcome, StripMode runMode);
/// What the default cleaning leaves in a photo: the first item of its residual report and how many
/// there are.
struct Leftovers {
  std::optional<ResidualItem> first;
  std::int64_t count = 0;
};
/// What a run did to a row beside its status word: the bytes removed and, for a clean copy, the name
/// of the copy written. When nothing was removed but `left` holds something: what is left, and unless
/// the run was `thorough`, the option that removes it. Empty otherwise, and when the photo was not in
/// the last run.
std::string resultLine(const AppStrings& strings, const StripOutcome* outcome,
                       const Leftovers* left = nullptr, bool thorough = false);
/// Why a run failed on a photo, in the interface's words; empty for a reason that is no failure.
std::string_view failureText(const AppStrings& strings, StripReason reason);
/// The file "Show in folder" points at: the copy a run wrote, else the listed photo.
std::string shownFile(const std::string& path, const StripOutcome* outcome);
const char* statusToneName(StatusTone tone);

/// The last component of a path by the host platform's rules (on Windows '\' and '/' both separate),
/// as it is: shown to a person, it goes through visibleText.
std::string baseName(std::string_view path);
/// Make and model, each left out when absent or empty, joined by one space.
std::string cameraText(const PhotoMetadata& analysis);
/// "4000 × 3000", or empty unless both width and height are known.
std::string dimensionsText(const PhotoMetadata& analysis);

/// The photo list: one row per listed path, in list order. Follows the work list and the language,
/// announcing only the rows that changed so a view keeps its delegates and scroll position.
class ClvResultsModel : public QAbstractListModel, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  QML_NAMED_ELEMENT(ResultsModel)
  Q_PROPERTY(QObject* controller READ controller WRITE setController NOTIFY controllerChanged)
  Q_PROPERTY(QObject* strings READ strings WRITE setStrings NOTIFY stringsChanged)

 public:
  enum Role {
    PathRole = Qt::UserRole + 1,
    NameRole,
    BadgesRole,
    BadgesAlertRole,
    StatusRole,
    StatusToneRole,
    UnsupportedRole,
    SelectedRole,
    ResultRole,     ///< bytes removed and the copy's name
    ResidualRole,   ///< the muted extra badge: what the default cleaning leaves; empty when nothing
    ThumbnailRole,  ///< the image URL of the row's thumbnail, naming the photo by its exact bytes
    ShownPathRole,  ///< the full path as the tooltip shows it, controls and direction marks written out
    VideoRole,      ///< the file is a video: the row shows a video's icon
  };

  explicit ClvResultsModel(QObject* parent = nullptr);
  ~ClvResultsModel() override;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  QObject* controller() const { return controller_; }
  void setController(QObject* controller);
  QObject* strings() const { return strings_; }
  void setStrings(QObject* strings);

  /// Made by QML: the rows' thumbnail source is set up in its engine before any row asks for it.
  void classBegin() override;
  void componentComplete() override {}

  /// A tap on a row: selects it, or closes the selection when it is already selected.
  Q_INVOKABLE void tap(int row);
  /// Opens the file manager at the row's file (the copy written, if any) without waiting for it.
  Q_INVOKABLE void showInFolder(int row);
  /// Takes the row out of the list; refused while a run is in progress.
  Q_INVOKABLE void removeRow(int row);
  /// Whether the row's photo is the selected one; -1 when none is.
  Q_INVOKABLE int selectedRow() const;
  /// Selects the row (no toggling): keyboard moves through the list.
  Q_INVOKABLE void selectRow(int row);

 signals:
  void controllerChanged();
  void stringsChanged();

 private:
  void follow();  // compares the new work-list state with the last one seen and announces the difference
  void announceRows(const std::vector<int>& rows, const QList<int>& roles);
  const AppStrings& appStrings() const;
  std::optional<int> rowOf(const std::optional<std::string>& path) const;

  /// The residual report of a listed photo, read on a worker the first time its row is shown.
  struct ResidualEntry {
    std::uint64_t token = 0;  ///< the read whose answer is awaited; answers of dropped reads are ignored
    bool ready = false;
    Leftovers left;  ///< what the default cleaning leaves
  };
  void requestResidual(const std::string& path) const;

  QPointer<ClvController> controller_;
  QPointer<AppStringsNotifier> strings_;
  ClvState seen_;
  StripMode runMode_ = StripMode::copy;
  bool runThorough_ = false;
  // Rows by path, for the list `indexed_` (which keeps the names the keys view alive).
  mutable Frozen<ClvFiles> indexed_;
  mutable std::unordered_map<std::string_view, int> rowByPath_;
  mutable std::unordered_map<std::string, ResidualEntry> residuals_;
  mutable std::uint64_t nextToken_ = 0;
  std::unique_ptr<QThreadPool> pool_;
};

/// The rest of the results view: header line, progress and the selected photo's detail card.
class ClvResultsArea : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(ResultsAreaModel)
  Q_PROPERTY(QObject* controller READ controller WRITE setController NOTIFY controllerChanged)
  Q_PROPERTY(QObject* strings READ strings WRITE setStrings NOTIFY stringsChanged)
  Q_PROPERTY(bool empty READ empty NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  Q_PROPERTY(QString photosLine READ photosLine NOTIFY changed)
  /// The card is shown while the selected photo has an analysis.
  Q_PROPERTY(bool detailVisible READ detailVisible NOTIFY changed)
  Q_PROPERTY(bool detailGps READ detailGps NOTIFY changed)
  /// The card's warning of a position: said of a photo, or of a video.
  Q_PROPERTY(QString detailGpsWarning READ detailGpsWarning NOTIFY changed)
  /// Empty hides its line; camera and moments come with the card's lists (PhotoDetailModel).
  Q_PROPERTY(QString detailDimensions READ detailDimensions NOTIFY changed)

 public:
  explicit ClvResultsArea(QObject* parent = nullptr);

  QObject* controller() const { return controller_; }
  void setController(QObject* controller);
  QObject* strings() const { return strings_; }
  void setStrings(QObject* strings);

  bool empty() const;
  bool busy() const;
  QString photosLine() const;
  bool detailVisible() const { return detail() != nullptr; }
  bool detailGps() const;
  QString detailGpsWarning() const;
  QString detailDimensions() const;

  /// The card's close button.
  Q_INVOKABLE void closeDetail();

 signals:
  void controllerChanged();
  void stringsChanged();
  void changed();

 private:
  const PhotoMetadata* detail() const;

  QPointer<ClvController> controller_;
  QPointer<AppStringsNotifier> strings_;
};

}  // namespace clarvo
