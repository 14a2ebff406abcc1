#pragma once
/// The only writer of the user's work: adds, clears, selects, sets the mode and runs the strip.

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QTimer>

#include "di/clv_state.hpp"
#include "services/settings.hpp"

namespace clarvo {

/// (cleaned, failed) of one run.
struct ClvRunCounts {
  int cleaned = 0;
  int failed = 0;
  friend bool operator==(const ClvRunCounts&, const ClvRunCounts&) = default;
};

/// Starts a strip run; StripOps::strip unless a test stands in for it.
using ClvStripRunner =
    std::function<std::future<std::vector<StripOutcome>>(std::vector<std::string>, StripMode)>;
/// The same with the run's options; the window's runs go through StripOps::stripWithProgress, the
/// command line's own path.
using ClvOptionsStripRunner =
    std::function<std::future<std::vector<StripOutcome>>(std::vector<std::string>, StripMode, StripOptions)>;

class ClvController : public QObject {
  Q_OBJECT
  Q_PROPERTY(QStringList files READ filesForQml NOTIFY stateChanged)
  Q_PROPERTY(QString mode READ modeName NOTIFY stateChanged)
  Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
  Q_PROPERTY(QString selected READ selectedForQml NOTIFY stateChanged)
  Q_PROPERTY(bool thorough READ thorough NOTIFY stateChanged)
  Q_PROPERTY(bool keepOrientation READ keepOrientation NOTIFY stateChanged)

 public:
  /// The first state: list and mode from the settings, nothing analysed, nothing selected, idle.
  /// The restored photos are analysed on background threads from here on (see addFilesInBackground).
  explicit ClvController(std::shared_ptr<tolvar::SettingsService> settings, ClvStripRunner runner = {},
                         QObject* parent = nullptr);
  ClvController(std::shared_ptr<tolvar::SettingsService> settings, ClvOptionsStripRunner runner,
                QObject* parent = nullptr);
  ~ClvController() override;

  const ClvState& state() const { return state_; }

  /// Adds the paths not yet listed (compared case-insensitively), analyses each one, publishes once
  /// and saves the list. A path that cannot be read is listed as unsupported.
  void addFiles(const std::vector<std::string>& paths);
  /// Lists the paths not yet listed at once (publishing once and saving the list) and analyses them
  /// on a few background threads; their rows fill in as the analyses arrive, a batch per publish. A
  /// path whose file is not there is published as missing, with no analysis.
  void addFilesInBackground(const std::vector<std::string>& paths);
  /// A run made without the window: its photos are listed (as addFilesInBackground does) with their
  /// outcomes, as if the window had run them. Refused while a run is in progress.
  void showRun(const std::vector<StripOutcome>& outcomes);
  /// Listed photos whose background analysis has not arrived yet.
  std::size_t analysesPending() const { return pending_; }
  /// Empties list, analyses, outcomes and selection; keeps the mode; saves "[]".
  void clearFiles();
  /// Publishes the mode, then saves it; the future completes when the write has.
  std::shared_future<void> setMode(StripMode mode);
  void select(std::optional<std::string> path);
  /// Publishes the next run's options, then saves them beside the mode.
  void setOptions(StripOptions options);
  /// Takes one listed path out of the list (its analysis, outcome and selection with it).
  void removeFile(const std::string& path);
  /// Strips every listed photo on a background worker. Gives (0, 0) and changes nothing when the
  /// list is empty or a run is in progress.
  QFuture<ClvRunCounts> apply();

  /// The stored list: the text elements of a JSON array, in order; anything else gives none.
  static std::vector<std::string> decodeFiles(const std::optional<std::string>& text);

  QStringList filesForQml() const;
  QString modeName() const;
  bool busy() const { return state_.phase() == ClvPhase::busy; }
  QString selectedForQml() const;
  bool thorough() const { return state_.options().thorough; }
  bool keepOrientation() const { return state_.options().keepOrientation; }

  Q_INVOKABLE void addFiles(const QStringList& paths);
  Q_INVOKABLE void setMode(const QString& name);
  Q_INVOKABLE void select(const QString& path);
  Q_INVOKABLE void setThorough(bool on);
  Q_INVOKABLE void setKeepOrientation(bool on);
  Q_INVOKABLE void removeFile(const QString& path);
  /// QML's way to start a run; `runFinished` tells the counts.
  Q_INVOKABLE void startRun();

 signals:
  void stateChanged();
  void runFinished(int cleaned, int failed);
  /// Every background analysis asked for has arrived and been published.
  void analysesSettled();

 private:
  void publish(ClvState next);
  void saveFiles();
  /// `fresh`: each photo of the run as it is now, read after the run on the waiting thread; a photo
  /// it has no entry for keeps its analysis.
  ClvRunCounts finishRun(const std::vector<std::string>& runFiles,
                         const std::optional<std::vector<StripOutcome>>& delivered,
                         const ClvMetadata& fresh = {});

  /// One background analysis: absent when the file is not there.
  struct Analysed {
    std::string path;
    std::optional<PhotoMetadata> analysis;
  };
  std::vector<std::string> appendNew(const std::vector<std::string>& paths, ClvFiles& files) const;
  void analyseInBackground(std::vector<std::string> paths);
  void publishAnalysed();

  std::shared_ptr<tolvar::SettingsService> settings_;
  ClvOptionsStripRunner runner_;
  ClvState state_;

  // Background analysis: a bounded pool, results gathered on this thread and published in batches.
  // A clear starts a new generation; what the old one still delivers is dropped.
  QThreadPool pool_;
  std::shared_ptr<std::atomic<bool>> cancelled_ = std::make_shared<std::atomic<bool>>(false);
  std::vector<Analysed> arrived_;
  QTimer publishTimer_;
  std::size_t pending_ = 0;
};

}  // namespace clarvo
