#include "di/clv_controller.hpp"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>
#include <string_view>

#include <QPromise>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>
#include <nlohmann/json.hpp>

#include "di/background_start.hpp"
#include "logic/analysis/analyzer.hpp"
#include "logic/analysis/exif_reader.hpp"
#include "state/qt_text.hpp"
#include "state/write_report.hpp"

namespace clarvo {

namespace {

constexpr const char* kFilesKey = "clv.files";
constexpr const char* kModeKey = "clv.mode";
constexpr const char* kThoroughKey = "clv.thorough";
constexpr const char* kKeepOrientationKey = "clv.keepOrientation";

/// Run options are stored as "true" or "false"; anything else (absent included) is `unset`.
bool storedFlag(const tolvar::SettingsService& settings, const char* key, bool unset = false) {
  const auto stored = settings.getString(key);
  if (stored == std::string("true")) return true;
  if (stored == std::string("false")) return false;
  return unset;
}

/// The form two paths are compared in: the language-independent Unicode lower-case mapping.
/// A path that is not valid UTF-8 is compared as its bytes, so two such paths never collide.
std::string foldedPath(const std::string& path) {
  const QString text = tolvar::toQString(path);
  if (text.toUtf8().toStdString() != path) return path;
  return text.toLower().toStdString();
}

// Photos per pool task: enough to keep the queue short for 10,000 restored photos, few enough that
// rows fill in steadily.
constexpr std::size_t kAnalysisChunk = 16;
// Arrivals are published together at most this often, so a long list does not republish per photo.
constexpr int kPublishIntervalMs = 80;

// A name that is not UTF-8 cannot be JSON text: it is stored as an object holding its bytes
// percent-encoded, which earlier versions skip (they read strings only) instead of misreading.
constexpr const char* kNameBytesKey = "nameBytes";

std::string percentEncoded(const std::string& bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(bytes.size() * 3);
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    const bool plain = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') ||
                       b == '/' || b == '.' || b == '-' || b == '_' || b == '~' || b == ' ';
    if (plain) {
      text += c;
    } else {
      text += '%';
      text += kHex[b >> 4];
      text += kHex[b & 15];
    }
  }
  return text;
}

/// The bytes of a percent-encoded name; absent for anything this program did not write.
std::optional<std::string> percentDecoded(std::string_view text) {
  const auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      bytes += text[i];
      continue;
    }
    if (text.size() - i < 3) return std::nullopt;
    const int hi = hex(text[i + 1]), lo = hex(text[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    bytes += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  if (bytes.empty() || bytes.find('\0') != std::string::npos) return std::nullopt;
  return bytes;
}

bool fileMissing(const std::string& path) {
  std::error_code error;
  const auto status = std::filesystem::symlink_status(path, error);
  return status.type() == std::filesystem::file_type::not_found;
}

/// The stored list read straight from its text when it is what this program writes: an array of
/// strings whose only escapes are \" \\ and \/. Absent for anything else, which the full JSON
/// parser then reads. A restored list of 10,000 photos is read before the window's first frame, and
/// the general parser is markedly slower over it (most of all on a cold start).
std::optional<std::vector<std::string>> plainStringArray(std::string_view text) {
  constexpr std::string_view kSpace = " \t\n\r";
  std::size_t at = 0;
  auto skipSpace = [&] {
    while (at < text.size() && kSpace.find(text[at]) != std::string_view::npos) ++at;
  };
  auto take = [&](char c) {
    skipSpace();
    if (at >= text.size() || text[at] != c) return false;
    ++at;
    return true;
  };
  std::vector<std::string> files;
  if (!take('[')) return std::nullopt;
  if (!take(']')) {
    do {
      if (!take('"')) return std::nullopt;
      std::string value;
      for (;;) {
        // Runs of plain characters are copied whole; a path has few escapes, usually none.
        const std::size_t run = at;
        while (at < text.size()) {
          const auto c = static_cast<unsigned char>(text[at]);
          if (c == '"' || c == '\\' || c < 0x20) break;
          ++at;
        }
        value.append(text, run, at - run);
        if (at >= text.size()) return std::nullopt;
        const auto c = static_cast<unsigned char>(text[at]);
        if (c == '"') {
          ++at;
          break;
        }
        if (c < 0x20) return std::nullopt;
        if (text.size() - at < 2) return std::nullopt;
        const char escaped = text[at + 1];
        if (escaped != '"' && escaped != '\\' && escaped != '/') return std::nullopt;
        value += escaped;
        at += 2;
      }
      if (!detail::isValidUtf8(value)) return std::nullopt;
      files.push_back(std::move(value));
    } while (take(','));
    if (!take(']')) return std::nullopt;
  }
  skipSpace();
  if (at != text.size()) return std::nullopt;
  return files;
}

PhotoMetadata analyzeOrUnsupported(const std::string& path) {
  try {
    if (auto result = analyzePhotoFile(path)) return *result;
  } catch (...) {
    // Analysis does not throw; an allocation failure on a hostile file still must not end the add.
  }
  return unsupportedMetadata;
}

}  // namespace

ClvController::ClvController(std::shared_ptr<tolvar::SettingsService> settings, ClvStripRunner runner,
                             QObject* parent)
    : ClvController(
          std::move(settings),
          runner ? ClvOptionsStripRunner([runner](std::vector<std::string> paths, StripMode mode,
                                                  StripOptions) { return runner(std::move(paths), mode); })
                 : ClvOptionsStripRunner(),
          parent) {}

ClvController::ClvController(std::shared_ptr<tolvar::SettingsService> settings, ClvOptionsStripRunner runner,
                             QObject* parent)
    : QObject(parent), settings_(std::move(settings)), runner_(std::move(runner)) {
  if (!runner_) {
    runner_ = [](std::vector<std::string> paths, StripMode mode, StripOptions options) {
      return StripOps::stripWithProgress(std::move(paths), mode, options, {});
    };
  }
  auto files = std::make_shared<const ClvFiles>(decodeFiles(settings_->getString(kFilesKey)));
  const auto storedMode = settings_->getString(kModeKey);
  const StripMode mode = storedMode == std::string("inPlace") ? StripMode::inPlace : StripMode::copy;
  StripOptions options;
  options.thorough = storedFlag(*settings_, kThoroughKey);
  // Upright by default: a cleaning that turns the photo is no lossless cleaning. A stored "false"
  // is the user's choice and stays.
  options.keepOrientation = storedFlag(*settings_, kKeepOrientationKey, true);
  state_ = ClvState(std::move(files), mode).copyWith({.options = options});

  // Analysis is disk-bound and the UI must stay smooth: a few threads, not one per core.
  pool_.setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 1, 4));
  background::lowerPriority(pool_);
  publishTimer_.setSingleShot(true);
  publishTimer_.setInterval(kPublishIntervalMs);
  connect(&publishTimer_, &QTimer::timeout, this, &ClvController::publishAnalysed);
  // Counted now, started once the event loop runs: the window's first frame comes before the disk.
  pending_ = state_.files().size();
  QTimer::singleShot(0, this, [this, restored = state_.sharedFiles(), cancelled = cancelled_] {
    if (cancelled->load()) return;
    pending_ -= std::min(pending_, restored->size());
    analyseInBackground(*restored);
  });
}

ClvController::~ClvController() {
  cancelled_->store(true);
  pool_.clear();
  pool_.waitForDone();
}

std::vector<std::string> ClvController::appendNew(const std::vector<std::string>& paths,
                                                  ClvFiles& files) const {
  std::set<std::string> seen;
  for (const auto& f : files) seen.insert(foldedPath(f));
  std::vector<std::string> added;
  for (const auto& path : paths) {
    if (!seen.insert(foldedPath(path)).second) continue;
    files.push_back(path);
    added.push_back(path);
  }
  return added;
}

void ClvController::addFilesInBackground(const std::vector<std::string>& paths) {
  auto files = std::make_shared<ClvFiles>(state_.files());
  std::vector<std::string> added = appendNew(paths, *files);
  if (added.empty()) return;
  publish(state_.copyWith({.files = std::move(files)}));
  saveFiles();
  analyseInBackground(std::move(added));
}

void ClvController::analyseInBackground(std::vector<std::string> paths) {
  if (paths.empty()) return;
  pending_ += paths.size();
  const auto cancelled = cancelled_;
  for (std::size_t begin = 0; begin < paths.size(); begin += kAnalysisChunk) {
    const std::size_t end = std::min(paths.size(), begin + kAnalysisChunk);
    std::vector<std::string> chunk(
        std::make_move_iterator(paths.begin() + static_cast<std::ptrdiff_t>(begin)),
        std::make_move_iterator(paths.begin() + static_cast<std::ptrdiff_t>(end)));
    pool_.start([this, chunk = std::move(chunk), cancelled] {
      background::enter();
      std::vector<Analysed> results;
      results.reserve(chunk.size());
      for (const auto& path : chunk) {
        if (cancelled->load()) return;
        std::optional<PhotoMetadata> analysis;
        if (!fileMissing(path)) analysis = analyzeOrUnsupported(path);
        results.push_back({path, std::move(analysis)});
      }
      // Back on the controller's thread; dropped if the controller has gone (its destructor waits
      // for this task, and a queued call to a destroyed object is not made).
      QMetaObject::invokeMethod(
          this,
          [this, results = std::move(results), cancelled]() mutable {
            if (cancelled->load()) return;
            for (auto& r : results) arrived_.push_back(std::move(r));
            if (!publishTimer_.isActive()) publishTimer_.start();
          },
          Qt::QueuedConnection);
    });
  }
}

void ClvController::publishAnalysed() {
  if (arrived_.empty()) return;
  auto metadata = std::make_shared<ClvMetadata>(state_.metadata());
  std::shared_ptr<ClvMissing> missing;
  for (auto& r : arrived_) {
    if (r.analysis) {
      // An analysis made since (after an in-place run, or by a later add) is newer than this one.
      metadata->emplace(r.path, std::move(*r.analysis));
    } else {
      if (!missing) missing = std::make_shared<ClvMissing>(state_.missing());
      missing->insert(r.path);
    }
  }
  pending_ -= std::min(pending_, arrived_.size());
  arrived_.clear();
  ClvChanges changes{.metadata = std::move(metadata)};
  if (missing) changes.missing = std::move(missing);
  publish(state_.copyWith(std::move(changes)));
  if (pending_ == 0) emit analysesSettled();
}

std::vector<std::string> ClvController::decodeFiles(const std::optional<std::string>& text) {
  std::vector<std::string> files;
  if (!text || text->empty()) return files;
  if (auto plain = plainStringArray(*text)) return std::move(*plain);
  const auto value = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
  if (!value.is_array()) return files;  // also the discarded value of a failed parse
  for (const auto& element : value) {
    if (element.is_string()) {
      files.push_back(element.get<std::string>());
    } else if (element.is_object()) {
      const auto bytes = element.find(kNameBytesKey);
      if (bytes == element.end() || !bytes->is_string()) continue;
      if (auto name = percentDecoded(bytes->get<std::string>())) files.push_back(std::move(*name));
    }
  }
  return files;
}

void ClvController::publish(ClvState next) {
  state_ = std::move(next);
  emit stateChanged();
}

void ClvController::saveFiles() {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& path : state_.files()) {
    if (detail::isValidUtf8(path))
      list.push_back(path);
    else
      list.push_back({{kNameBytesKey, percentEncoded(path)}});
  }
  const std::string text = list.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  tolvar::reportFailedWrite(settings_->setString(kFilesKey, text), kFilesKey);
}

void ClvController::addFiles(const std::vector<std::string>& paths) {
  auto files = std::make_shared<ClvFiles>(state_.files());
  auto metadata = std::make_shared<ClvMetadata>(state_.metadata());
  std::shared_ptr<ClvMissing> missing;
  for (const auto& path : appendNew(paths, *files)) {
    // A name that is not there (a dialog's typed name, a file gone since) is "not found", not
    // "not a photo".
    if (fileMissing(path)) {
      if (!missing) missing = std::make_shared<ClvMissing>(state_.missing());
      missing->insert(path);
    } else {
      (*metadata)[path] = analyzeOrUnsupported(path);
    }
  }
  ClvChanges changes{.files = std::move(files), .metadata = std::move(metadata)};
  if (missing) changes.missing = std::move(missing);
  publish(state_.copyWith(std::move(changes)));
  saveFiles();
}

void ClvController::clearFiles() {
  // Analyses still on their way belong to the old list.
  cancelled_->store(true);
  cancelled_ = std::make_shared<std::atomic<bool>>(false);
  pool_.clear();
  arrived_.clear();
  publishTimer_.stop();
  const bool wasPending = pending_ != 0;
  pending_ = 0;
  publish(state_.copyWith({.files = std::make_shared<const ClvFiles>(),
                           .metadata = std::make_shared<const ClvMetadata>(),
                           .outcomes = std::make_shared<const ClvOutcomes>(),
                           .missing = std::make_shared<const ClvMissing>(),
                           .clearSelected = true}));
  if (wasPending) emit analysesSettled();
  saveFiles();
}

std::shared_future<void> ClvController::setMode(StripMode mode) {
  publish(state_.copyWith({.mode = mode}));
  return settings_->setString(kModeKey, stripModeName(mode));
}

void ClvController::select(std::optional<std::string> path) {
  const bool clear = !path.has_value();
  publish(state_.copyWith({.selected = std::move(path), .clearSelected = clear}));
}

void ClvController::setOptions(StripOptions options) {
  options.reportLeft = false;  // the window reads what is left itself, off the run
  publish(state_.copyWith({.options = options}));
  tolvar::reportFailedWrite(settings_->setString(kThoroughKey, options.thorough ? "true" : "false"),
                            kThoroughKey);
  tolvar::reportFailedWrite(
      settings_->setString(kKeepOrientationKey, options.keepOrientation ? "true" : "false"),
      kKeepOrientationKey);
}

void ClvController::removeFile(const std::string& path) {
  const auto& current = state_.files();
  const auto at = std::find(current.begin(), current.end(), path);
  if (at == current.end()) return;
  auto files = std::make_shared<ClvFiles>(current.begin(), at);
  files->insert(files->end(), std::next(at), current.end());
  // Duplicates restored from the settings keep their shared analysis and outcome.
  const bool stillListed = std::find(files->begin(), files->end(), path) != files->end();
  auto metadata = std::make_shared<ClvMetadata>(state_.metadata());
  auto outcomes = std::make_shared<ClvOutcomes>(state_.outcomes());
  if (!stillListed) {
    metadata->erase(path);
    outcomes->erase(path);
  }
  const bool wasSelected = state_.selected() == path;
  publish(state_.copyWith({.files = std::move(files),
                           .metadata = std::move(metadata),
                           .outcomes = std::move(outcomes),
                           .clearSelected = wasSelected}));
  saveFiles();
}

void ClvController::showRun(const std::vector<StripOutcome>& outcomes) {
  if (outcomes.empty() || state_.phase() == ClvPhase::busy) return;
  std::vector<std::string> paths;
  paths.reserve(outcomes.size());
  for (const StripOutcome& o : outcomes) paths.push_back(o.path);
  addFilesInBackground(paths);
  auto outcomeMap = std::make_shared<ClvOutcomes>(state_.outcomes());
  for (const StripOutcome& o : outcomes)
    if (std::find(state_.files().begin(), state_.files().end(), o.path) != state_.files().end())
      (*outcomeMap)[o.path] = o;
  publish(state_.copyWith({.outcomes = std::move(outcomeMap)}));
}

QFuture<ClvRunCounts> ClvController::apply() {
  if (state_.files().empty() || state_.phase() == ClvPhase::busy)
    return QtFuture::makeReadyFuture(ClvRunCounts{});

  const std::vector<std::string> runFiles = state_.files();
  publish(state_.copyWith({.phase = ClvPhase::busy}));
  const StripMode mode = state_.mode();
  const StripOptions options = state_.options();

  std::shared_ptr<std::future<std::vector<StripOutcome>>> work;
  try {
    work = std::make_shared<std::future<std::vector<StripOutcome>>>(runner_(runFiles, mode, options));
  } catch (...) {
    // The worker could not start: nothing was processed.
    const ClvRunCounts counts = finishRun(runFiles, std::nullopt);
    emit runFinished(counts.cleaned, counts.failed);
    return QtFuture::makeReadyFuture(counts);
  }

  auto promise = std::make_shared<QPromise<ClvRunCounts>>();
  promise->start();
  QFuture<ClvRunCounts> result = promise->future();
  // Waiting blocks a pool thread, never the UI thread; the continuation comes back to this object's
  // thread and is dropped if the controller is gone by then.
  using Finished = std::pair<std::optional<std::vector<StripOutcome>>, ClvMetadata>;
  QtConcurrent::run([work]() -> Finished {
    std::optional<std::vector<StripOutcome>> outcomes;
    try {
      outcomes = work->get();
    } catch (...) {
      return {};
    }
    // Each photo is read afresh: one damaged, replaced or changed since it was added shows what it
    // is now, not what it was (a photo that is gone keeps its last analysis).
    ClvMetadata fresh;
    for (const StripOutcome& o : *outcomes)
      if (o.reason != StripReason::notFound && !fileMissing(o.path))
        fresh[o.path] = analyzeOrUnsupported(o.path);
    return {std::move(outcomes), std::move(fresh)};
  }).then(this, [this, runFiles, promise](Finished finished) {
    const ClvRunCounts counts = finishRun(runFiles, finished.first, finished.second);
    promise->addResult(counts);
    promise->finish();
    emit runFinished(counts.cleaned, counts.failed);
  });
  return result;
}

ClvRunCounts ClvController::finishRun(const std::vector<std::string>& runFiles,
                                      const std::optional<std::vector<StripOutcome>>& delivered,
                                      const ClvMetadata& fresh) {
  // A run that failed as a whole delivers no usable outcome list: every listed photo counts as not
  // processed, so the user is told and can try again.
  std::vector<StripOutcome> outcomes;
  if (delivered && delivered->size() == runFiles.size()) {
    outcomes = *delivered;
  } else {
    for (const auto& path : runFiles) outcomes.push_back({path, false, 0});
  }

  ClvRunCounts counts;
  auto metadata = std::make_shared<ClvMetadata>(state_.metadata());
  auto outcomeMap = std::make_shared<ClvOutcomes>();
  for (const auto& o : outcomes) {
    if (wasCleaned(o))
      ++counts.cleaned;
    else if (!o.ok)
      ++counts.failed;
    if (auto it = fresh.find(o.path); it != fresh.end()) (*metadata)[o.path] = it->second;
    (*outcomeMap)[o.path] = o;
  }
  publish(state_.copyWith(
      {.metadata = std::move(metadata), .outcomes = std::move(outcomeMap), .phase = ClvPhase::idle}));
  return counts;
}

QStringList ClvController::filesForQml() const {
  QStringList list;
  for (const auto& f : state_.files()) list.push_back(tolvar::toQString(f));
  return list;
}

QString ClvController::modeName() const {
  return QString::fromLatin1(stripModeName(state_.mode()));
}

QString ClvController::selectedForQml() const {
  return state_.selected() ? tolvar::toQString(*state_.selected()) : QString();
}

void ClvController::addFiles(const QStringList& paths) {
  std::vector<std::string> list;
  for (const auto& p : paths) list.push_back(p.toStdString());
  addFiles(list);
}

void ClvController::setMode(const QString& name) {
  if (name == QLatin1String("inPlace"))
    tolvar::reportFailedWrite(setMode(StripMode::inPlace), kModeKey);
  else if (name == QLatin1String("copy"))
    tolvar::reportFailedWrite(setMode(StripMode::copy), kModeKey);
}

void ClvController::select(const QString& path) {
  select(path.isEmpty() ? std::nullopt : std::optional<std::string>(path.toStdString()));
}

void ClvController::setThorough(bool on) {
  StripOptions options = state_.options();
  options.thorough = on;
  setOptions(options);
}

void ClvController::setKeepOrientation(bool on) {
  StripOptions options = state_.options();
  options.keepOrientation = on;
  setOptions(options);
}

void ClvController::removeFile(const QString& path) {
  removeFile(path.toStdString());
}

void ClvController::startRun() {
  apply();
}

}  // namespace clarvo
