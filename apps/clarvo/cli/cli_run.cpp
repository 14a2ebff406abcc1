#include "cli_run.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <ostream>
#include <set>
#include <span>
#include <utility>
#include <variant>

#ifdef _WIN32
#include <filesystem>
#include <system_error>

#include "logic/files/path_text.hpp"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "cli_args.hpp"
#include "cli_paths.hpp"
#include "cli_report.hpp"
#include "details/photo_details.hpp"
#include "logic/analysis/analyzer.hpp"
#include "logic/inventory/inventory.hpp"
#include "logic/strip/operations.hpp"
#include "logic/strip/residual.hpp"

namespace clarvo::cli {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kProgramName = "clarvo-cli";
// Short batches finish before anyone would look at a progress line; don't flash one.
constexpr auto kProgressDelay = std::chrono::milliseconds(500);
// Redrawing more often than this only costs terminal time.
constexpr auto kProgressInterval = std::chrono::milliseconds(100);
constexpr std::string_view kClearLine = "\r\x1b[K";
constexpr std::size_t kBarWidth = 24;
constexpr std::int64_t kMegabyte = 1024 * 1024;

void complain(const Console& console, std::string_view subject, std::string_view reason) {
  console.err << kProgramName << ": " << printable(subject) << ": " << reason << '\n';
}

/// Why a file could not be read: in the system's words for standard error, and as the reason
/// its JSON line gives.
struct OpenFailure {
  std::string words;
  StripReason reason = StripReason::readFailed;
};

/// Why a file cannot be opened; a file that opens and still could not be read failed in the
/// reading. For inspect, whose analysis gives no reason of its own.
OpenFailure openFailure(const std::string& path) {
#ifdef _WIN32
  std::error_code error;
  std::filesystem::file_status status;
  try {
    status = std::filesystem::status(toFsPath(path), error);
  } catch (const std::filesystem::filesystem_error&) {
    return {"not a valid UTF-8 name", StripReason::notFound};
  }
  if (error == std::errc::no_such_file_or_directory) return {error.message(), StripReason::notFound};
  if (error == std::errc::permission_denied) return {error.message(), StripReason::permissionDenied};
  if (error) return {error.message(), StripReason::readFailed};
  const bool regular = std::filesystem::is_regular_file(status);
#else
  // Non-blocking, so a named pipe given as a photo cannot stall the batch.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    const StripReason reason = error == ENOENT || error == ENOTDIR ? StripReason::notFound
                               : error == EACCES || error == EPERM ? StripReason::permissionDenied
                               : error == ENAMETOOLONG             ? StripReason::nameTooLong
                                                                   : StripReason::readFailed;
    return {std::strerror(error), reason};
  }
  struct stat info {};
  const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  ::close(fd);
#endif
  if (!regular) return {stripReasonText(StripReason::notRegularFile), StripReason::notRegularFile};
  return {"cannot be read", StripReason::readFailed};
}

std::string megabytes(std::int64_t bytes) {
  return std::to_string((bytes + kMegabyte / 2) / kMegabyte);
}

}  // namespace

double doneFraction(const StripProgress& p) {
  const double files =
      p.filesTotal > 0 ? static_cast<double>(p.filesDone) / static_cast<double>(p.filesTotal) : 0.0;
  // The sizes come with the first finished file.
  if (p.bytesTotal <= 0) return files;
  const double bytes = static_cast<double>(p.bytesDone) / static_cast<double>(p.bytesTotal);
  return std::clamp((files + bytes) / 2, 0.0, 1.0);
}

std::optional<double> secondsLeft(const StripProgress& from, const StripProgress& now, double seconds) {
  const double before = doneFraction(from), after = doneFraction(now);
  if (after <= before || after >= 1 || seconds <= 0) return std::nullopt;
  return seconds * (1 - after) / (after - before);
}

std::string progressBar(const StripProgress& p, std::optional<double> secondsLeft) {
  const double done = doneFraction(p);
  const auto filled = static_cast<std::size_t>(done * kBarWidth);
  std::string text = "[" + std::string(filled, '#') + std::string(kBarWidth - filled, '.') + "] " +
                     std::to_string(p.filesDone) + "/" + std::to_string(p.filesTotal) + " files";
  // The sizes come with the first finished file.
  if (p.bytesTotal > 0) text += ", " + megabytes(p.bytesDone) + "/" + megabytes(p.bytesTotal) + " MB";
  if (secondsLeft && done < 1) {
    const auto left = static_cast<long long>(*secondsLeft + 0.5);
    char clock[32];
    std::snprintf(clock, sizeof clock, ", %lld:%02lld left", left / 60, left % 60);
    text += clock;
  }
  return text;
}

namespace {

class Progress {
 public:
  explicit Progress(const Console& console) : console_(console) {}
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;
  ~Progress() { clear(); }

  /// Takes the progress line off the terminal before other output; the next show() redraws it.
  void clear() {
    if (!shown_) return;
    console_.err << kClearLine << std::flush;
    shown_ = false;
    lastText_.clear();
  }

  void show(std::string_view text) {
    if (!console_.progress) return;
    const auto now = Clock::now();
    if (now - start_ < kProgressDelay || (shown_ && now - last_ < kProgressInterval) ||
        (shown_ && text == lastText_))
      return;
    shown_ = true;
    last_ = now;
    lastText_ = text;
    console_.err << kClearLine << kProgramName << ": " << text << std::flush;
  }

  /// The run's time left, at its pace since the first work it reported.
  std::optional<double> secondsLeft(const StripProgress& now) {
    const auto at = Clock::now();
    if (!first_) {
      if (doneFraction(now) > 0) first_ = std::pair{now, at};
      return std::nullopt;
    }
    return cli::secondsLeft(first_->first, now, std::chrono::duration<double>(at - first_->second).count());
  }

 private:
  const Console& console_;
  Clock::time_point start_ = Clock::now();
  Clock::time_point last_{};
  std::optional<std::pair<StripProgress, Clock::time_point>> first_;
  std::string lastText_;
  bool shown_ = false;
};

int inspect(const Options& options, const std::vector<std::string>& files, std::size_t foldersUnread,
            const Console& console) {
  bool allRead = true;
  // Rows wait in a temporary file, not in memory: 100,000 photos hold one row at a time.
  InspectTableWriter table;
  Progress progress(console);
  for (std::size_t i = 0; i < files.size(); ++i) {
    progress.show("inspected " + std::to_string(i) + " of " + std::to_string(files.size()) + " files");
    const std::string& path = files[i];
    std::optional<PhotoMetadata> metadata = analyzePhotoFile(path);
    std::optional<ResidualReport> residual = metadata ? residualOfFile(path) : std::nullopt;
    StripReason unread = StripReason::none;
    std::string unreadWords;
    if (!metadata) {
      allRead = false;
      OpenFailure failure = openFailure(path);
      complain(console, path, failure.words);
      unread = failure.reason;
      unreadWords = std::move(failure.words);
    }
    std::optional<PhotoDetails> details;
    if (options.details) {
      const std::optional<PhotoInventory> inventory = metadata ? listPhotoMetadataFile(path) : std::nullopt;
      details = photoDetails(appStringsFor(tolvar::TolvarLocale::en), inventory.value_or(PhotoInventory{}));
    }
    if (options.json) {
      // Lines go out as files are done, so a consumer can follow a long batch.
      console.out << inspectJsonLine(path, metadata.value_or(unsupportedMetadata),
                                     residual.value_or(ResidualReport{}), unread,
                                     details ? &*details : nullptr)
                  << '\n';
    } else if (options.details) {
      if (i > 0) console.out << '\n';
      console.out << detailsBlock(path, metadata ? &*metadata : nullptr, *details, unreadWords);
    } else {
      table.add({path, std::move(metadata), std::move(residual)});
    }
  }
  if (!options.json && !options.details) {
    progress.clear();
    table.write(console.out, foldersUnread);
  }
  console.out << std::flush;
  return allRead ? kExitOk : kExitFailure;
}

/// What the strip worker has finished, handed to the main thread to print and to show.
class StripTracker {
 public:
  explicit StripTracker(std::size_t files) { progress_.filesTotal = files; }
  void finished(const StripOutcome& outcome, const StripProgress& progress) {
    const std::lock_guard lock(mutex_);
    advance(progress);
    // Where there is no memory to hold it, the run keeps it, and every later one, for its end.
    pending_.push_back(outcome);
  }
  /// Bytes written within files not finished yet.
  void writing(const StripProgress& progress) {
    const std::lock_guard lock(mutex_);
    advance(progress);
  }
  std::vector<StripOutcome> takeFinished() {
    const std::lock_guard lock(mutex_);
    return std::exchange(pending_, {});
  }
  StripProgress progress() const {
    const std::lock_guard lock(mutex_);
    return progress_;
  }

 private:
  // A file's report counts only finished files: it never takes the bar back.
  void advance(const StripProgress& progress) {
    const std::int64_t bytesDone = std::max(progress_.bytesDone, progress.bytesDone);
    progress_ = progress;
    progress_.bytesDone = bytesDone;
  }

  mutable std::mutex mutex_;
  std::vector<StripOutcome> pending_;
  StripProgress progress_;
};

int strip(const Options& options, ExpandedPaths expanded, const Console& console) {
  const std::size_t foldersUnread = expanded.problems.size();
  bool allOk = true;
  // The table's rows wait in a temporary file, not in memory (see InspectTableWriter).
  StripTableWriter table(options.mode);
  // Links met inside folders get their row in their place, and are never opened.
  const std::set<std::string> links(expanded.links.begin(), expanded.links.end());
  std::vector<std::string> files;
  std::vector<char> passedOver(expanded.files.size(), 0);
  if (links.empty()) {
    // The usual case: the names are handed over, not copied, which matters with 100,000 of them.
    files = std::move(expanded.files);
    passedOver.clear();
  } else {
    for (std::size_t i = 0; i < expanded.files.size(); ++i) {
      if (links.contains(expanded.files[i]))
        passedOver[i] = 1;
      else
        files.push_back(expanded.files[i]);
    }
  }
  const std::size_t fileCount = files.size();
  std::size_t nextRow = 0;        // of expanded.files
  std::size_t filesReported = 0;  // of files
  auto tracker = std::make_shared<StripTracker>(fileCount);
  Progress progress(console);
  const auto emit = [&](const StripOutcome& outcome) {
    if (!outcome.ok) allOk = false;
    try {
      if (!outcome.ok) {
        progress.clear();
        complain(console, outcome.path, stripReasonText(outcome.reason));
      }
      if (options.json) {
        progress.clear();
        console.out << stripJsonLine(outcome) << '\n' << std::flush;
      } else {
        table.add(outcome);
      }
    } catch (...) {
      // Out of memory: the row still goes out, plainer, in its place.
      writeRowWithoutMemory(console.out, outcome, options.json);
      console.out.flush();
    }
  };
  // Only the rows of links passed over are made here; every other row is the run's own.
  const auto emitLinksFromHere = [&] {
    for (; nextRow < passedOver.size() && passedOver[nextRow]; ++nextRow)
      emit({expanded.files[nextRow], true, 0, StripReason::symbolicLink});
  };
  // Outcomes are printed as files finish, so a consumer of the JSON lines can follow a long batch.
  const auto report = [&](std::span<const StripOutcome> finished) {
    for (const StripOutcome& outcome : finished) {
      emitLinksFromHere();
      emit(outcome);
      ++nextRow;
      ++filesReported;
    }
  };
  // One worker for the whole batch, as the graphical program does it.
  StripOptions stripOptions;
  stripOptions.thorough = options.thorough;
  stripOptions.keepOrientation = options.keepOrientation;
  stripOptions.reportLeft = true;
  stripOptions.verify = options.verify;
  // Rows are printed as they come and kept no longer (in the table only until it is drawn): a run
  // over 100,000 photos holds one batch of them.
  std::future<std::vector<StripOutcome>> run = StripOps::stripStreamed(
      std::move(files), options.mode, stripOptions,
      [tracker](const StripOutcome& o, const StripProgress& p) { tracker->finished(o, p); },
      [tracker](const StripProgress& p) { tracker->writing(p); });
  const auto followRun = [&] {
    const std::vector<StripOutcome> finished = tracker->takeFinished();
    report(finished);
  };
  while (run.wait_for(kProgressInterval) != std::future_status::ready) {
    try {
      followRun();
      const StripProgress now = tracker->progress();
      progress.show(progressBar(now, progress.secondsLeft(now)));
    } catch (...) {
      // Out of memory for the progress line or a batch of rows: they come later.
    }
  }
  try {
    followRun();
  } catch (...) {
    // As above: these rows come from the run's list.
  }
  std::vector<StripOutcome> outcomes;
  try {
    outcomes = run.get();
  } catch (const std::bad_alloc&) {
    // The run ends so only before it touched any photo.
    progress.clear();
    console.err << kProgramName << ": out of memory before any photo was changed\n";
    return kExitFailure;
  }
  // Whatever could not follow the run comes with its end, in order after the rows already out.
  report(outcomes);
  emitLinksFromHere();
  if (filesReported < fileCount) {
    // Not even memory to keep them: say so rather than let the rows look complete.
    allOk = false;
    console.err << kProgramName << ": out of memory: " << fileCount - filesReported
                << " files have no row; run again on them to see how they stand\n";
  }
  progress.clear();
  if (!options.json) {
    try {
      table.write(console.out, foldersUnread, fileCount - std::min(filesReported, fileCount));
    } catch (...) {
      console.err << kProgramName << ": out of memory: the table is cut short\n";
      allOk = false;
    }
  }
  console.out << std::flush;
  return allOk ? kExitOk : kExitFailure;
}

}  // namespace

namespace {

/// The status of a run whose report had to reach standard output: a report that could not be
/// written in full (a full disk, a closed pipe end ignored, a device that takes nothing) is the
/// only record of what was changed, so its loss fails the run and is said where it can be seen.
int reported(const Console& console, int status) {
  console.out.flush();
  if (console.out) return status;
  console.err << kProgramName << ": standard output: the report could not be written\n" << std::flush;
  return kExitFailure;
}

int runCommand(std::span<const std::string> args, const Console& console) {
  const ParsedArgs parsed = parseArgs(args);
  if (const auto* error = std::get_if<UsageError>(&parsed)) {
    console.err << kProgramName << ": " << error->message << "\n\n" << usageText();
    return kExitUsage;
  }
  const Options& options = std::get<Options>(parsed);
  if (options.command == Command::help) {
    console.out << usageText() << std::flush;
    return kExitOk;
  }
  if (options.command == Command::version) {
    console.out << versionText() << std::flush;
    return kExitOk;
  }

  ExpandedPaths expanded = expandPaths(options.paths);
  const std::size_t foldersUnread = expanded.problems.size();
  for (const PathProblem& problem : expanded.problems) {
    complain(console, problem.path, problem.reason);
    // A row like any other failure's, so that a consumer of the lines sees it too.
    if (options.json && options.command != Command::help) console.out << problemJsonLine(problem) << '\n';
  }
  int status = kExitOk;
  try {
    status = options.command == Command::inspect ? inspect(options, expanded.files, foldersUnread, console)
                                                 : strip(options, std::move(expanded), console);
  } catch (const std::exception& e) {
    // Only the start of the strip worker may throw (no thread or memory for it), before any file
    // was touched; per-file problems are outcomes.
    console.err << kProgramName << ": " << e.what() << "; no file was changed\n";
    return kExitFailure;
  }
  return foldersUnread == 0 ? status : kExitFailure;
}

}  // namespace

int runCli(std::span<const std::string> args, const Console& console) {
  return reported(console, runCommand(args, console));
}

}  // namespace clarvo::cli
