/*
 * Turns a controller's work-list state into what QML shows: free functions word one photo's
 * analysis or outcome, the list model serves them row by row, and the area object serves the
 * header and the selected photo's card. The list model answers from seen_, its own copy of the
 * last state. follow() compares the controller's new state with that copy, replaces it between the
 * begin and end calls of a row change, then announces the roles that differ. Taps and removals
 * only call the controller; the rows change once its stateChanged reaches follow(). Residual
 * reports are read on a small worker pool and land in residuals_ on the model's own thread.
 */
#include "results_view.hpp"

#include <algorithm>
#include <cstdio>

#include <QQmlEngine>
#include <QtConcurrent/QtConcurrentRun>

#include "details/visible_text.hpp"
#include "di/background_start.hpp"
#include "photo_detail.hpp"
#include "show_in_folder.hpp"
#include "state/qt_text.hpp"
#include "thumbnails.hpp"
#include "watched.hpp"

namespace clarvo {

namespace {

constexpr std::string_view kBadgeSeparator = " \u00B7 ";       // space, middle dot, space
constexpr std::string_view kReasonSeparator = " \u2014 ";      // space, em dash, space
constexpr std::string_view kDimensionsSeparator = " \u00D7 ";  // space, multiplication sign, space

// The pointer aims into the map, so it is good only while the state owning that map lives
// unchanged. No entry gives null, which callers read as "not analysed" or "not in the last run".
template <class Map>
const typename Map::mapped_type* lookup(const Map& map, const std::string& key) {
  auto it = map.find(key);
  return it == map.end() ? nullptr : &it->second;
}

/// The file a run wrote for this outcome: the copy's path in copy mode; empty when none was written.
std::string writtenFile(const StripOutcome& outcome) {
  return outcome.output;
}

/// The row taken out when `after` is `before` without one entry.
std::optional<int> removedRow(const ClvFiles& before, const ClvFiles& after) {
  // Also bounds the comparison below: mismatch() walks `before` as far as `after` goes, so
  // `before` must not be the shorter one.
  if (after.size() + 1 != before.size()) return std::nullopt;
  const auto [at, _] = std::mismatch(after.begin(), after.end(), before.begin());
  // k is the first row that differs, and the rest must match once that row is skipped. Before
  // [a,b,c,d] and after [a,b,d] differ at k = 2, and [d] equals `before` from 3 on, so row 2 went.
  // When the last row went, k is after.size() and the empty tail matches.
  const auto k = static_cast<std::size_t>(at - after.begin());
  if (!std::equal(after.begin() + static_cast<std::ptrdiff_t>(k), after.end(),
                  before.begin() + static_cast<std::ptrdiff_t>(k) + 1))
    return std::nullopt;
  return static_cast<int>(k);
}

}  // namespace

namespace {

/// A video the movie walk recognised but could not follow, and what stopped it.
std::string movieDeclineNote(const AppStrings& strings, MovieDecline why) {
  const SurfaceWords& w = strings.surfaceWords();
  std::string_view reason = w.movieMalformed;
  switch (why) {
    case MovieDecline::fragmented:
      reason = w.movieFragmented;
      break;
    case MovieDecline::noMovieBox:
      reason = w.movieNoMovieBox;
      break;
    case MovieDecline::movieBoxLarge:
      reason = w.movieLarge;
      break;
    // Both keep the reason set at the start; declineNote() does not come here with `none`.
    case MovieDecline::none:
    case MovieDecline::malformed:
      break;
  }
  return replaced(w.declineMovie, "{why}", reason);
}

}  // namespace

bool isVideoRow(const PhotoMetadata* analysis) {
  // Until the analysis arrives a row counts as no video, so its icon and the header's count can
  // still change.
  if (!analysis) return false;
  return isMovieFormat(analysis->format) ||
         (analysis->unsupported && analysis->decline.kind == DeclineKind::video);
}

std::string declineNote(const AppStrings& strings, const Decline& decline) {
  const PhoneWords& words = strings.phoneWords();
  // Shared by the four damaged cases below, which differ only in the reason. Any container other
  // than AVIF is called HEIC.
  const auto damaged = [&](std::string_view why) {
    const std::string_view format = decline.container == PhotoFormat::avif ? "AVIF" : "HEIC";
    return replaced(replaced(words.declineDamaged, "{format}", format), "{why}", why);
  };
  switch (decline.kind) {
    case DeclineKind::video:
      // A movie reason is more precise than the general video sentence, which is left for videos
      // declined without one.
      if (decline.movie != MovieDecline::none) return movieDeclineNote(strings, decline.movie);
      return std::string(words.declineVideo);
    case DeclineKind::heifLayout:
      return std::string(words.declineHeifLayout);
    case DeclineKind::heifBoxes:
      return damaged(words.damagedBoxes);
    case DeclineKind::heifTables:
      return damaged(words.damagedTables);
    case DeclineKind::heifItems:
      return damaged(words.damagedItems);
    case DeclineKind::heifShared:
      return damaged(words.damagedShared);
    case DeclineKind::none:
    case DeclineKind::notAPhoto:
      break;
  }
  return std::string(strings.unsupportedNote());
}

std::string badges(const AppStrings& strings, const PhotoMetadata* analysis) {
  if (!analysis) return {};
  // Must come before the flags are read: an unsupported file gets its reason, never a list of
  // kinds or the clean word.
  if (analysis->unsupported) return declineNote(strings, analysis->decline);
  // The orientation a cleaning keeps so the photo stays upright identifies nothing.
  if (analysis->renderingOnly) return std::string(strings.badgeClean());
  std::string line;
  // The separator goes in front of every word but the first, so EXIF and GPS together give two
  // words with one dot between them and a lone kind gives none.
  auto add = [&line](bool present, std::string_view word) {
    if (!present) return;
    if (!line.empty()) line += kBadgeSeparator;
    line += word;
  };
  add(analysis->hasExif, strings.badgeExif());
  add(analysis->hasXmp, strings.badgeXmp());
  add(analysis->hasIptc, strings.badgeIptc());
  add(analysis->hasComment, strings.badgeComment());
  add(analysis->hasText, strings.badgeText());
  add(analysis->hasGps, strings.badgeGps());
  const bool movie = isMovieFormat(analysis->format);
  add(movie && analysis->metadataBytes > 0, strings.movieWords().badgeVideoTags);
  // Has to be settled before the length is put in front: with the length already there the line
  // would not be empty, and a video without tags would lose its clean word.
  if (line.empty()) line = std::string(strings.badgeClean());
  // A video's row leads with its length, as a player shows it.
  if (movie && analysis->durationSeconds)
    line = durationText(*analysis->durationSeconds) + std::string(kBadgeSeparator) + line;
  return line;
}

std::string durationText(double seconds) {
  // Clamped to 0..1e9, then rounded to the nearest second: 59.5 becomes 60 and shows as "1:00",
  // 3723.2 shows as "1:02:03". The argument order matters for NaN: min() hands it on and max()
  // then picks 0.0. The upper bound keeps the cast in range and the text, at most "277777:46:40",
  // well inside the buffer.
  const auto whole = static_cast<std::int64_t>(std::max(0.0, std::min(seconds, 1e9)) + 0.5);
  char text[32];
  if (whole >= 3600)
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(whole / 3600),
                  static_cast<long long>(whole / 60 % 60), static_cast<long long>(whole % 60));
  else
    std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(whole / 60),
                  static_cast<long long>(whole % 60));
  return text;
}

bool badgesAlert(const PhotoMetadata* analysis) {
  if (!analysis || analysis->unsupported || analysis->renderingOnly) return false;
  // A movie is judged by its tag bytes and XMP alone; its other flags can add words in badges()
  // without colouring the line.
  if (isMovieFormat(analysis->format)) return analysis->metadataBytes > 0 || analysis->hasXmp;
  return analysis->hasExif || analysis->hasXmp || analysis->hasIptc || analysis->hasComment ||
         analysis->hasText;
}

std::optional<RowStatus> status(const AppStrings& strings, const StripOutcome* outcome, StripMode runMode) {
  if (!outcome) return std::nullopt;
  // Failure is tested first, then a skip, then whether bytes went; what remains is a run that went
  // well and found nothing to remove. The outcome does not say how the file was written, so the
  // caller must pass the mode of the run that made it.
  if (!outcome->ok) return RowStatus{std::string(strings.statusFailed()), StatusTone::error};
  if (isSkipReason(outcome->reason))
    return RowStatus{std::string(strings.statusSkipped()), StatusTone::muted};
  if (wasCleaned(*outcome)) {
    const auto word = runMode == StripMode::copy ? strings.statusCopy() : strings.statusReplaced();
    return RowStatus{std::string(word), StatusTone::primary};
  }
  return RowStatus{std::string(strings.statusNothing()), StatusTone::muted};
}

std::string resultLine(const AppStrings& strings, const StripOutcome* outcome, const Leftovers* left,
                       bool thorough) {
  // A photo the analysis read but the strip had to leave (a damaged HEIC) says why.
  if (outcome && outcome->ok && outcome->reason == StripReason::notAReadablePhoto &&
      outcome->decline.kind != DeclineKind::none && outcome->decline.kind != DeclineKind::notAPhoto)
    return declineNote(strings, outcome->decline);
  if (!outcome || !outcome->ok || isSkipReason(outcome->reason)) return {};
  if (!wasCleaned(*outcome)) {
    // `left` is null while the residual report is still being read, so the line stays empty until
    // the answer brings the row back here.
    if (!left || left->count <= 0 || !left->first) return {};
    // Nothing the run removes, yet the photo still tells something: say what, and what removes it.
    std::string line = residualLine(strings, *left->first);
    // The first item is already named, so only the others are counted: a count of 4 gives its line
    // and moreItems(3).
    if (left->count > 1) {
      line += kBadgeSeparator;
      line += strings.moreItems(left->count - 1);
    }
    // After a thorough run the hint would point at an option that was already on.
    if (!thorough) {
      line += kReasonSeparator;
      line += strings.leavesHint();
    }
    return line;
  }
  std::string line = strings.bytesRemoved(outcome->removedBytes);
  // The photo no longer moves, or lost its HDR rendering: the user chose neither. Said before the
  // copy's name, so that a narrow row still shows it.
  if (outcome->droppedAfterImage) {
    line += kReasonSeparator;
    line += strings.thoroughWords().droppedAfterImage;
  }
  const std::string written = writtenFile(*outcome);
  // An output equal to the listed path is no new file, so only a copy under another name is
  // mentioned.
  if (!written.empty() && written != outcome->path) {
    line += kBadgeSeparator;
    line += strings.savedAs(visibleText(baseName(written)));
  }
  return line;
}

std::string_view failureText(const AppStrings& strings, StripReason reason) {
  switch (reason) {
    case StripReason::notFound:
      return strings.missingNote();
    case StripReason::notRegularFile:
      return strings.failNotAFile();
    case StripReason::permissionDenied:
    case StripReason::readOnly:
      return strings.failPermission();
    case StripReason::readOnlyFileSystem:
      return strings.failReadOnlyDisk();
    case StripReason::mountPoint:
      return strings.failMountPoint();
    case StripReason::noSpace:
      return strings.failNoSpace();
    case StripReason::nameTooLong:
      return strings.failNameTooLong();
    case StripReason::outOfMemory:
      return strings.failNoMemory();
    case StripReason::changedWhileCleaning:
      return strings.failChanged();
    case StripReason::inUse:
      return strings.failInUse();
    case StripReason::readFailed:
      return strings.failRead();
    case StripReason::writeFailed:
      return strings.failWrite();
    case StripReason::verificationFailed:
      return strings.failVerify();
    case StripReason::newerVersionKept:
      return strings.failNewerKept();
    // These have no failure text. data() takes the empty view as the sign to show the row's usual
    // badge line instead.
    case StripReason::none:
    case StripReason::notAReadablePhoto:
    case StripReason::symbolicLink:
      break;
  }
  return {};
}

std::string shownFile(const std::string& path, const StripOutcome* outcome) {
  if (outcome) {
    // No outcome, or one that wrote nothing, leaves the listed path as the file to show.
    const std::string written = writtenFile(*outcome);
    if (!written.empty()) return written;
  }
  return path;
}

// Returns string literals, so the pointer stays valid for the whole program. data() reads them as
// Latin-1, so the names must stay within it.
const char* statusToneName(StatusTone tone) {
  switch (tone) {
    case StatusTone::primary:
      return "primary";
    case StatusTone::error:
      return "error";
    case StatusTone::muted:
      break;
  }
  return "muted";
}

std::string baseName(std::string_view path) {
#ifdef _WIN32
  constexpr std::string_view kSeparators = "\\/";
#else
  constexpr std::string_view kSeparators = "/";
#endif
  // "/a/b.jpg" is cut after the separator at index 2 and gives "b.jpg". A path without a separator
  // comes back whole, and one that ends in a separator gives an empty name.
  const auto cut = path.find_last_of(kSeparators);
  return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

std::string cameraText(const PhotoMetadata& analysis) {
  return cameraText(analysis.cameraMake.value_or(""), analysis.cameraModel.value_or(""));
}

std::string dimensionsText(const PhotoMetadata& analysis) {
  // Tests whether the values are present, not how large they are: a known width of 0 is still
  // printed.
  if (!analysis.width || !analysis.height) return {};
  return std::to_string(*analysis.width) + std::string(kDimensionsSeparator) +
         std::to_string(*analysis.height);
}

// ---- ClvResultsModel ------------------------------------------------------------------------------

ClvResultsModel::ClvResultsModel(QObject* parent)
    : QAbstractListModel(parent), pool_(std::make_unique<QThreadPool>()) {
  // Rows ask as they come into view; two workers keep scrolling through thousands of rows from
  // queueing more than the disk can answer, and never touch the UI thread.
  pool_->setMaxThreadCount(2);
  background::lowerPriority(*pool_);
}

ClvResultsModel::~ClvResultsModel() {
  // Queued reads are dropped first, so the wait covers at most the two already running.
  pool_->clear();
  pool_->waitForDone();
}

void ClvResultsModel::requestResidual(const std::string& path) const {
  // The entry is stored before the read starts, so the next data() call for this row finds it and
  // starts no second read. The token ties the entry to this one read. It works from a const method
  // because data() is const and the members written are mutable.
  const std::uint64_t token = ++nextToken_;
  residuals_[path] = ResidualEntry{token, false, {}};
  auto* self = const_cast<ClvResultsModel*>(this);
  // The worker gets its own copy of the path and does not touch the model. The continuation has
  // the model as its context, so it runs on the model's thread, where residuals_ may be changed
  // without a lock.
  QtConcurrent::run(pool_.get(), [path] {
    background::enter();
    Leftovers left;
    // A file that gives no report keeps a count of 0 and so looks like one with nothing left.
    if (auto report = residualOfFile(path, ResidualScope::headerAndTail)) {
      // Items the report left out still count: 5 listed and 3 omitted make 8.
      left.count = static_cast<std::int64_t>(report->items.size()) + report->omitted;
      if (!report->items.empty()) left.first = report->items.front();
    }
    return left;
  }).then(self, [self, path, token](Leftovers left) {
    auto it = self->residuals_.find(path);
    // The entry may be gone or belong to a later read. If read 1 is under way when the metadata
    // changes, the entry is erased and the next request stores token 2; answer 1 then fails this
    // test and only answer 2 is kept.
    if (it == self->residuals_.end() || it->second.token != token) return;
    it->second.ready = true;
    it->second.left = std::move(left);
    // A pending row already shows no residual text, so an answer of nothing changes no role and
    // needs no signal.
    if (it->second.left.count <= 0) return;
    // Announced from the event loop: a quick read can finish while the view is still asking data().
    QMetaObject::invokeMethod(
        self,
        [self, path] {
          // The row is looked up on delivery rather than captured, since rows can move or go while
          // the call waits in the queue.
          if (auto row = self->rowOf(path))
            emit self->dataChanged(self->index(*row), self->index(*row), {ResidualRole, ResultRole});
        },
        Qt::QueuedConnection);
  });
}

void ClvResultsModel::classBegin() {
  // A model created outside QML has no engine, and then nothing is installed.
  if (QQmlEngine* engine = qmlEngine(this)) ClvThumbnailProvider::install(*engine);
}

int ClvResultsModel::rowCount(const QModelIndex& parent) const {
  // A flat list: only the invalid root index has children.
  return parent.isValid() ? 0 : static_cast<int>(seen_.files().size());
}

QHash<int, QByteArray> ClvResultsModel::roleNames() const {
  return {{PathRole, "path"},
          {NameRole, "name"},
          {BadgesRole, "badges"},
          {BadgesAlertRole, "badgesAlert"},
          {StatusRole, "status"},
          {StatusToneRole, "statusTone"},
          {UnsupportedRole, "unsupported"},
          {SelectedRole, "selected"},
          {ResultRole, "result"},
          {ResidualRole, "residual"},
          {ThumbnailRole, "thumbnail"},
          {ShownPathRole, "shownPath"},
          {VideoRole, "video"}};
}

const AppStrings& ClvResultsModel::appStrings() const {
  // English stands in until QML has set the strings, so the text functions always have words to
  // use.
  return strings_ ? strings_->state() : appStringsFor(tolvar::TolvarLocale::en);
}

QVariant ClvResultsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) return {};
  // Read from seen_ and not from the controller, whose list may already be longer or shorter than
  // the rows announced to the view.
  const std::string& path = seen_.files()[static_cast<std::size_t>(index.row())];
  const PhotoMetadata* analysis = lookup(seen_.metadata(), path);
  switch (role) {
    case PathRole:
      return tolvar::toQString(path);
    case Qt::DisplayRole:
    case NameRole:
      return tolvar::toQString(visibleText(baseName(path)));
    case ShownPathRole:
      return tolvar::toQString(visibleText(path));
    case BadgesRole: {
      // A failed or skipped row says why; what the photo held before no longer matters there.
      const StripOutcome* outcome = lookup(seen_.outcomes(), path);
      // The order decides what the row says: the run's failure or skip reason, then the note for a
      // missing file, then the badges. A reason without text falls through to the later ones.
      if (outcome && (!outcome->ok || isSkipReason(outcome->reason)) &&
          !failureText(appStrings(), outcome->reason).empty())
        return tolvar::toQString(std::string(failureText(appStrings(), outcome->reason)));
      if (seen_.missing().count(path)) return tolvar::toQString(std::string(appStrings().missingNote()));
      return tolvar::toQString(badges(appStrings(), analysis));
    }
    case BadgesAlertRole: {
      const StripOutcome* outcome = lookup(seen_.outcomes(), path);
      // A failed row shows its failure instead of badges, so its earlier metadata must not colour
      // that line.
      return !(outcome && !outcome->ok) && badgesAlert(analysis);
    }
    case StatusRole:
    case StatusToneRole: {
      const auto word = status(appStrings(), lookup(seen_.outcomes(), path), runMode_);
      // Both roles give an empty string, not an invalid value, when the last run did not include
      // the photo.
      if (!word) return QString();
      return role == StatusRole ? tolvar::toQString(word->text)
                                : QString::fromLatin1(statusToneName(word->tone));
    }
    case UnsupportedRole:
      return (analysis != nullptr && analysis->unsupported) || seen_.missing().count(path) != 0;
    case SelectedRole:
      return seen_.selected() == path;
    case ThumbnailRole:
      return thumbnailUrl(path);
    case VideoRole:
      return isVideoRow(analysis);
    case ResultRole: {
      const StripOutcome* outcome = lookup(seen_.outcomes(), path);
      // A file the analysis declined already says why in its badge line: once is enough.
      if (outcome && outcome->reason == StripReason::notAReadablePhoto && analysis && analysis->unsupported)
        return QString();
      const Leftovers* left = nullptr;
      // Only a readable photo from which the run removed nothing needs the report. The first
      // request starts the read and leaves `left` null; dataChanged for this role asks again when
      // there is something to tell. The iterator is not used after requestResidual(), which
      // inserts into the map.
      if (outcome && outcome->ok && !wasCleaned(*outcome) && analysis && !analysis->unsupported) {
        auto it = residuals_.find(path);
        if (it == residuals_.end())
          requestResidual(path);
        else if (it->second.ready)
          left = &it->second.left;
      }
      return tolvar::toQString(resultLine(appStrings(), outcome, left, runThorough_));
    }
    case ResidualRole: {
      // Here the report is wanted whether or not a run has taken place, so showing a row is enough
      // to start its read.
      if (!analysis || analysis->unsupported) return QString();
      auto it = residuals_.find(path);
      if (it == residuals_.end()) {
        requestResidual(path);
        return QString();
      }
      // A pending read and a photo with nothing left both give an empty text.
      return it->second.ready && it->second.left.count > 0 ? tolvar::toQString(appStrings().badgeResidual())
                                                           : QString();
    }
    default:
      return {};
  }
}

void ClvResultsModel::setController(QObject* controller) {
  // An object of another type becomes null here and is handled as taking the controller away.
  auto* typed = qobject_cast<ClvController*>(controller);
  if (typed == controller_) return;
  if (controller_) disconnect(controller_, nullptr, this, nullptr);
  // The two lists need not be related, so the rows are reset rather than compared. seen_ must
  // change between the begin and end calls, as the view may take rowCount() as the old one before
  // and the new one after.
  beginResetModel();
  controller_ = typed;
  seen_ = controller_ ? controller_->state() : ClvState();
  // No start of a run has been observed yet, so the state's current mode words any outcomes it
  // already holds.
  runMode_ = seen_.mode();
  endResetModel();
  if (controller_) connect(controller_, &ClvController::stateChanged, this, &ClvResultsModel::follow);
  emit controllerChanged();
}

void ClvResultsModel::setStrings(QObject* strings) {
  // A language change rewrites every row's words in one announcement, never a reset.
  auto retext = [this] {
    if (rowCount() > 0)
      emit dataChanged(index(0), index(rowCount() - 1), {BadgesRole, StatusRole, ResultRole, ResidualRole});
  };
  if (!rewatch(this, strings_, strings, &AppStringsNotifier::stateChanged, retext)) return;
  // The watcher reports only later changes, so the words of the newly set source are announced
  // once by hand.
  retext();
  emit stringsChanged();
}

std::optional<int> ClvResultsModel::rowOf(const std::optional<std::string>& path) const {
  if (!path) return std::nullopt;
  // Made when first asked after the list changed: a restored list of thousands is not indexed before
  // the window's first frame.
  if (indexed_ != seen_.sharedFiles()) {
    indexed_ = seen_.sharedFiles();
    rowByPath_.clear();
    const auto& files = seen_.files();
    rowByPath_.reserve(files.size());
    // The keys are views into the strings of the list that indexed_ holds, so map and list must be
    // replaced together. emplace() keeps the first row if a path is listed twice.
    for (std::size_t i = 0; i < files.size(); ++i) rowByPath_.emplace(files[i], static_cast<int>(i));
  }
  auto it = rowByPath_.find(*path);
  return it == rowByPath_.end() ? std::nullopt : std::optional<int>(it->second);
}

// Rows must be ascending and without duplicates for ranges to form: {2,3,4,7} goes out as 2..4 and
// 7..7. An empty list emits nothing.
void ClvResultsModel::announceRows(const std::vector<int>& rows, const QList<int>& roles) {
  // Neighbouring rows go out as one range.
  std::size_t i = 0;
  while (i < rows.size()) {
    std::size_t j = i;
    while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1) ++j;
    emit dataChanged(index(rows[i]), index(rows[j]), roles);
    i = j + 1;
  }
}

void ClvResultsModel::follow() {
  if (!controller_) return;
  // A copy, because seen_ is overwritten below while the comparisons still need the old lists and
  // maps.
  const ClvState previous = seen_;
  const ClvState& next = controller_->state();
  // The mode and the thorough option are kept from the moment a run starts, so changing them
  // afterwards does not reword the rows of that run.
  if (next.phase() == ClvPhase::busy && previous.phase() != ClvPhase::busy) {
    runMode_ = next.mode();
    runThorough_ = next.options().thorough;
  }

  const auto& oldFiles = previous.files();
  const auto& newFiles = next.files();
  // Counts the leading rows that were there before and still are; only these need change signals,
  // as inserted rows are read afresh by the view.
  std::size_t common = std::min(oldFiles.size(), newFiles.size());
  // The cheap comparison of the shared lists comes first; the contents are compared only when the
  // list object was replaced, and an equal list moves no rows.
  if (next.sharedFiles() != previous.sharedFiles() && oldFiles != newFiles) {
    const bool appended =
        newFiles.size() > oldFiles.size() && std::equal(oldFiles.begin(), oldFiles.end(), newFiles.begin());
    if (appended) {
      // From [a,b] to [a,b,c,d] rows 2..3 are inserted. The range is inclusive, and seen_ must
      // grow between the two calls so that rowCount() agrees with what is announced.
      beginInsertRows({}, static_cast<int>(oldFiles.size()), static_cast<int>(newFiles.size()) - 1);
      seen_ = next;
      endInsertRows();
    } else if (newFiles.empty()) {
      // The old list cannot be empty here, since the lists differ, so the last row is at least 0.
      // With no rows left there is nothing more to announce, and clearing residuals_ makes reads
      // still under way drop their answers.
      beginRemoveRows({}, 0, static_cast<int>(oldFiles.size()) - 1);
      seen_ = next;
      residuals_.clear();
      endRemoveRows();
      return;
    } else if (const auto removed = removedRow(oldFiles, newFiles)) {
      beginRemoveRows({}, *removed, *removed);
      seen_ = next;
      endRemoveRows();
      // The rows after it shifted by one; whatever else changed is announced below.
      common = newFiles.size();
    } else {
      // The controller only appends and clears; anything else is rebuilt whole.
      beginResetModel();
      seen_ = next;
      endResetModel();
      return;
    }
  } else {
    seen_ = next;
  }

  // When only the phase or the selection moved, these shared objects are the same and the pass
  // over all rows is skipped.
  if (next.sharedMetadata() != previous.sharedMetadata() ||
      next.sharedOutcomes() != previous.sharedOutcomes() ||
      next.sharedMissing() != previous.sharedMissing()) {
    std::vector<int> changed;
    for (std::size_t i = 0; i < common; ++i) {
      const std::string& path = newFiles[i];
      const PhotoMetadata* before = lookup(previous.metadata(), path);
      const PhotoMetadata* after = lookup(next.metadata(), path);
      const StripOutcome* outcomeBefore = lookup(previous.outcomes(), path);
      const StripOutcome* outcomeAfter = lookup(next.outcomes(), path);
      // First whether an entry appeared or went, then its contents: once both sides agree on being
      // null, testing `before` alone is enough to read both.
      const bool metadataChanged = (before == nullptr) != (after == nullptr) ||
                                   (before && *before != *after) ||
                                   previous.missing().count(path) != next.missing().count(path);
      const bool outcomeChanged = (outcomeBefore == nullptr) != (outcomeAfter == nullptr) ||
                                  (outcomeBefore && *outcomeBefore != *outcomeAfter);
      // A rewritten photo is read again for what it still carries.
      if (metadataChanged) residuals_.erase(path);
      // Collected in rising row order, as announceRows() needs.
      if (metadataChanged || outcomeChanged) changed.push_back(static_cast<int>(i));
    }
    announceRows(changed, {BadgesRole, BadgesAlertRole, UnsupportedRole, VideoRole, StatusRole,
                           StatusToneRole, ResultRole, ResidualRole});
  }

  // Two rows can change: the one that lost the selection and the one that gained it. seen_ is
  // already the new state, so rowOf() finds no row for a removed path, and rows just inserted are
  // left out by `common`.
  if (previous.selected() != next.selected()) {
    std::vector<int> rows;
    for (const auto& path : {previous.selected(), next.selected()})
      if (auto row = rowOf(path); row && static_cast<std::size_t>(*row) < common) rows.push_back(*row);
    // The old selection may lie below the new one: moving from row 5 to row 4 gives {5,4}, which
    // must be sorted to go out as the single range 4..5.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    announceRows(rows, {SelectedRole});
  }
}

int ClvResultsModel::selectedRow() const {
  return rowOf(seen_.selected()).value_or(-1);
}

void ClvResultsModel::selectRow(int row) {
  if (!controller_ || row < 0 || row >= rowCount()) return;
  const std::string& path = seen_.files()[static_cast<std::size_t>(row)];
  // Selecting the row that is already selected does nothing, unlike tap(). The path is copied into
  // the optional before the call, because a state change during select() runs follow(), which
  // replaces the seen_ that `path` refers to.
  if (controller_->state().selected() != path) controller_->select(std::optional<std::string>(path));
}

void ClvResultsModel::showInFolder(int row) {
  if (row < 0 || row >= rowCount()) return;
  const std::string& path = seen_.files()[static_cast<std::size_t>(row)];
  // Works from seen_ alone and so needs no controller.
  showFileInFolder(shownFile(path, lookup(seen_.outcomes(), path)));
}

void ClvResultsModel::removeRow(int row) {
  if (!controller_ || controller_->busy() || row < 0 || row >= rowCount()) return;
  controller_->removeFile(seen_.files()[static_cast<std::size_t>(row)]);
}

void ClvResultsModel::tap(int row) {
  if (!controller_ || row < 0 || row >= rowCount()) return;
  const std::string& path = seen_.files()[static_cast<std::size_t>(row)];
  // Compared with the controller's current selection rather than seen_, so the toggle acts on the
  // state that select() is about to change.
  if (controller_->state().selected() == path)
    controller_->select(std::optional<std::string>());
  else
    controller_->select(std::optional<std::string>(path));
}

// ---- ClvResultsArea -------------------------------------------------------------------------------

ClvResultsArea::ClvResultsArea(QObject* parent) : QObject(parent) {}

void ClvResultsArea::setController(QObject* controller) {
  // Each state change is passed on as the one signal changed(), which all the derived properties
  // share, as they are worked out from the controller and strings on every read.
  if (!rewatch(this, controller_, controller, &ClvController::stateChanged, [this] { emit changed(); }))
    return;
  emit controllerChanged();
  // The new controller may already hold photos and will not announce them again, so the properties
  // are refreshed here.
  emit changed();
}

void ClvResultsArea::setStrings(QObject* strings) {
  if (!rewatch(this, strings_, strings, &AppStringsNotifier::stateChanged, [this] { emit changed(); }))
    return;
  emit stringsChanged();
  emit changed();
}

bool ClvResultsArea::empty() const {
  // Without a controller the view counts as empty, so its header and list need no case of their
  // own.
  return !controller_ || controller_->state().files().empty();
}

bool ClvResultsArea::busy() const {
  return controller_ && controller_->state().phase() == ClvPhase::busy;
}

QString ClvResultsArea::photosLine() const {
  const auto& strings = strings_ ? strings_->state() : appStringsFor(tolvar::TolvarLocale::en);
  if (!controller_) return tolvar::toQString(strings.photosLine(0));
  // A row counts as a photo until its analysis says it is a video.
  const ClvState& state = controller_->state();
  std::int64_t videos = 0;
  // Each true adds 1. Five files of which two are videos give filesLine(3, 2); files not yet
  // analysed stay on the photo side.
  for (const std::string& path : state.files()) videos += isVideoRow(lookup(state.metadata(), path));
  return tolvar::toQString(strings.filesLine(std::ssize(state.files()) - videos, videos));
}

// Null without a controller, without a selection, or while the selected photo has no analysis, and
// that hides the card. The pointer aims into the controller's current state, so use it at once and
// do not keep it across a state change.
const PhotoMetadata* ClvResultsArea::detail() const {
  if (!controller_) return nullptr;
  const ClvState& state = controller_->state();
  if (!state.selected()) return nullptr;
  return lookup(state.metadata(), *state.selected());
}

bool ClvResultsArea::detailGps() const {
  const auto* d = detail();
  return d && d->hasGps;
}

QString ClvResultsArea::detailGpsWarning() const {
  const auto& strings = strings_ ? strings_->state() : appStringsFor(tolvar::TolvarLocale::en);
  const auto* d = detail();
  if (!d || !d->hasGps) return {};
  // The words follow the same test as the row's icon, so card and list agree on what is a video.
  return tolvar::toQString(isVideoRow(d) ? strings.surfaceWords().videoGpsWarning : strings.gpsWarning());
}

QString ClvResultsArea::detailDimensions() const {
  const auto* d = detail();
  return d ? tolvar::toQString(dimensionsText(*d)) : QString();
}

void ClvResultsArea::closeDetail() {
  // Only clears the selection; the card goes when the resulting state change makes detail() null.
  if (controller_) controller_->select(std::optional<std::string>());
}

}  // namespace clarvo
