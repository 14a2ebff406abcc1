#include "operations.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <new>
#include <optional>
#include <set>
#include <string_view>
#include <thread>
#include <tuple>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "heif_strip.hpp"
#include "jpeg_tail.hpp"
#include "motion_clip.hpp"
#include "movie_strip.hpp"
#include "multi_picture.hpp"
#include "operations_detail.hpp"
#include "output_layout.hpp"
#include "path_text.hpp"
#include "png.hpp"
#include "strip_ranges.hpp"
#include "webp.hpp"

namespace clarvo {
namespace detail {
namespace {

constexpr std::string_view kCopyMarker = "_clean";
// A batch also ends once its files hold this many bytes, so that progress keeps moving and the
// flush at its end has a bounded amount to write.
constexpr std::int64_t kBatchBytes = 256LL * 1024 * 1024;
// Preparing files is mostly waiting for the disk; a few threads keep it busy on any machine.
constexpr unsigned kMaxThreads = 4;
constexpr unsigned kReleaseThreads = 8;
// Room in the table of open files for what the process holds besides a batch's files.
constexpr std::size_t kOtherHandles = 256;
#ifdef _WIN32
// Windows does not let a name be taken over while a handle holds the file: sources close first.
constexpr bool kKeepSourceUntilNamed = false;
constexpr bool kHoldsFolders = false;
#else
constexpr bool kKeepSourceUntilNamed = true;
constexpr bool kHoldsFolders = true;
#endif
// Kept ranges shorter than this are gathered and written together (see prepare).
constexpr std::int64_t kSmallRange = 4096;
// What gathered ranges are read through and written in.
constexpr std::int64_t kGatherBytes = 65536;

bool isPathSeparator(char c) {
#ifdef _WIN32
  return c == '/' || c == '\\' || c == ':';  // a drive's colon ends a folder part too ("C:x.jpg")
#else
  return c == '/';
#endif
}

/// Folder part (with its trailing separator, possibly empty) and file name.
std::pair<std::string_view, std::string_view> splitFolder(std::string_view path) {
  std::size_t cut = path.size();
  while (cut > 0 && !isPathSeparator(path[cut - 1])) --cut;
  return {path.substr(0, cut), path.substr(cut)};
}

/// A leading dot alone marks a hidden name, not an extension.
std::pair<std::string_view, std::string_view> splitExtension(std::string_view name) {
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {name, {}};
  return {name.substr(0, dot), name.substr(dot)};
}

/// One path of the run, from its first look to its outcome.
struct Job {
  std::string path;
  std::string target;  ///< the file replaced (in place, links followed), or the path (copy)
  std::string file;    ///< in place: the file the path names, links followed, to batch by
  std::int64_t size = 0;
  /// Its folder as the run found it at the start, or why it could not be found: the run's own
  /// mark, not a copy, so that a job is made without memory.
  const Result<FolderMark>* folder = nullptr;
  std::optional<StripOutcome> outcome;  ///< set once the file is done with, whatever the result
  std::optional<SourceFile> source;
  std::optional<TempFile> temp;  ///< a cleaned file waiting for its flush and its name
  std::int64_t removed = 0;
  std::vector<ResidualItem> left;  ///< what the file still carries, when asked for
  std::string output;              ///< the name the cleaned file took
  std::int64_t counted = 0;        ///< bytes of it reported as done while it was written
  PhotoFormat format = PhotoFormat::other;
  bool named = false;  ///< the cleaned file has taken its name: the job is cleaned, whatever comes after
  /// In place: other names of its file that later turns of the run clean, and so hold nothing of
  /// the old file once the run is done.
  std::int64_t namesCleanedLater = 0;
  bool droppedAfterImage = false;  ///< see StripOutcome::droppedAfterImage
};

/// Progress within files still being written, for a large file that takes a while.
class ByteProgress {
 public:
  ByteProgress(const StripBytesHandler& handler, const StripProgress& finished)
      : handler_(handler), finished_(finished) {}

  /// The job's copy has reached `offset` of its source.
  void reached(Job& job, std::int64_t offset) {
    if (!handler_) return;
    const std::int64_t delta = std::min(offset, job.size) - job.counted;
    if (delta <= 0) return;
    job.counted += delta;
    const std::int64_t inFlight = inFlight_ += delta;
    const std::lock_guard lock(mutex_);
    StripProgress progress = finished_;  // not changed while files are being prepared
    progress.bytesDone += inFlight;
    try {
      handler_(progress);
    } catch (...) {
      // A report that could not be shown changes nothing on disk.
    }
  }
  /// The job is finished: its size counts among the finished files' from now on.
  void settle(Job& job) {
    inFlight_ -= job.counted;
    job.counted = 0;
  }

 private:
  const StripBytesHandler& handler_;
  const StripProgress& finished_;
  std::atomic<std::int64_t> inFlight_{0};
  std::mutex mutex_;
};

/// Sweeps each folder for leftovers once per run, whichever thread comes first.
class Sweeper {
 public:
  explicit Sweeper(FileOps& ops) : ops_(ops) {}
  void once(const Folder& folder) {
    {
      const std::lock_guard lock(mutex_);
      if (!swept_.insert(folder.path).second) return;
    }
    ops_.sweepLeftovers(folder);
  }

 private:
  FileOps& ops_;
  std::mutex mutex_;
  std::set<std::string> swept_;
};

void finish(FileOps& ops, Job& job, StripOutcome outcome) {
  if (job.temp) ops.discard(*job.temp);
  job.temp.reset();
  if (job.source) {
    ops.close(job.source->handle);
    ops.close(job.source->folder.handle);
  }
  job.source.reset();
  outcome.format = job.format;
  job.outcome = std::move(outcome);
}

/// What a file of `size` bytes, open as `handle`, still carries; empty when it cannot be read.
std::vector<ResidualItem> leftIn(FileOps& ops, FileHandle handle, std::int64_t size, ResidualScope scope) {
  ByteSource source = ByteSource::reader(
      [&ops, handle](std::int64_t offset, std::span<std::uint8_t> out) {
        return ops.readAt(handle, offset, out);
      },
      size);
  auto report = readResidual(source, scope);
  return report ? std::move(report->items) : std::vector<ResidualItem>{};
}

// Outcomes take the job's strings over rather than copy them: ending a job must not need memory,
// since running out of it is one way a job ends.
void fail(FileOps& ops, Job& job, StripReason reason) {
  finish(ops, job, {std::move(job.path), false, 0, reason});
}

/// Ends a job whose cleaned file has its name.
void finishNamed(FileOps& ops, Job& job, StripMode mode) {
  StripOutcome outcome{std::move(job.path),  true, job.removed, StripReason::none, std::move(job.left),
                       std::move(job.output)};
  if (mode == StripMode::inPlace && job.temp) {
    outcome.otherNames = std::max<std::int64_t>(job.temp->otherNames - job.namesCleanedLater, 0);
    outcome.ownerChanged = job.temp->ownerChanged;
  }
  outcome.droppedAfterImage = job.droppedAfterImage;
  finish(ops, job, std::move(outcome));
}

/// Ends a job that something interrupted (an allocation that failed): as cleaned once its file has
/// its name, else as failed for want of memory.
void endInterrupted(FileOps& ops, Job& job, StripMode mode) {
  if (job.outcome) return;
  if (job.named)
    finishNamed(ops, job, mode);
  else
    fail(ops, job, StripReason::outOfMemory);
}

template <typename T>
const StripReason* failureOf(const Result<T>& result) {
  return std::get_if<StripReason>(&result);
}

/// Reads the file's structure, and when there is something to remove writes the kept ranges to
/// a temporary file beside the one it will replace or stand beside. Leaves the job either done or
/// holding its finished, unflushed temporary file.
void prepare(FileOps& ops, Job& job, StripMode mode, Sweeper& sweeper, const StripOptions& options,
             ByteProgress& progress) {
  if (job.outcome) return;  // already ended as its batch was made
  try {
    job.target = job.path;
    if (mode == StripMode::inPlace) {
      // In place, a symbolic link stays a link and the file it names is cleaned.
      auto target = ops.resolveTarget(job.path);
      if (const auto* reason = failureOf(target)) return fail(ops, job, *reason);
      job.target = std::get<std::string>(std::move(target));
    }
    if (!job.folder) return fail(ops, job, StripReason::notFound);
    if (const auto* reason = failureOf(*job.folder)) return fail(ops, job, *reason);
    auto opened = ops.openSource(job.target, std::get<FolderMark>(*job.folder), mode);
    if (const auto* reason = failureOf(opened)) return fail(ops, job, *reason);
    job.source = std::get<SourceFile>(std::move(opened));
    // Every folder a run reads a photo in, whether or not it writes there: a run killed between
    // the exchange and the removal left the original there under a temporary name.
    sweeper.once(job.source->folder);
    const FileHandle in = job.source->handle;
    const ReadAt read = [&ops, in](std::int64_t offset, std::span<std::uint8_t> out) {
      return ops.readAt(in, offset, out);
    };

    // First the structure alone: most files need no write at all.
    ByteSource structure = ByteSource::reader(read, job.source->identity.size);
    const KeptRanges plan = forEachKeptRange(structure, {}, options, {});
    if (plan.status == WalkStatus::readFailed) return fail(ops, job, StripReason::readFailed);
    job.format = plan.format;
    const ResidualScope leftScope = options.verify ? ResidualScope::wholeFile : ResidualScope::headerAndTail;
    const auto leftAsItIs = [&] {
      return options.reportLeft ? leftIn(ops, in, job.source->identity.size, leftScope)
                                : std::vector<ResidualItem>{};
    };
    // What is left is read before the path is taken into the outcome, which may then not fail.
    if (plan.status == WalkStatus::absent) {
      auto left = leftAsItIs();
      ByteSource again = ByteSource::reader(read, job.source->identity.size);
      const auto why = whyDeclined(again);
      if (!why) return fail(ops, job, StripReason::readFailed);
      // A file the walks cannot follow has no format to name, as inspect says of it.
      job.format = PhotoFormat::other;
      StripOutcome skipped{std::move(job.path), true, 0, StripReason::notAReadablePhoto, std::move(left)};
      skipped.decline = why->kind == DeclineKind::none ? Decline{DeclineKind::notAPhoto} : *why;
      return finish(ops, job, std::move(skipped));
    }
    // A PNG's or WebP's strip only ever removes more than it inserts, so no change in size means
    // no change; a video's times zeroed or boxes made free, a motion photo's clip cleaned in
    // place, a HEIF file's XMP written over with its declaration alone, and a JPEG's declaration
    // of what draws it written out more fully than a compact packet had it, keep or even grow the
    // size.
    const std::int64_t removed = job.source->identity.size - plan.keptBytes;
    const bool sameSizeChanges = isMovieFormat(plan.format) || plan.format == PhotoFormat::jpeg ||
                                 plan.format == PhotoFormat::heic || plan.format == PhotoFormat::avif;
    if (removed <= 0 && (!sameSizeChanges || plan.unchanged)) {
      auto left = leftAsItIs();
      return finish(ops, job, {std::move(job.path), true, 0, StripReason::none, std::move(left)});
    }

    if (options.thorough && plan.format == PhotoFormat::jpeg) {
      ByteSource tail = ByteSource::reader(read, job.source->identity.size);
      const auto dropped = jpegThoroughDropsItsTail(tail);
      if (!dropped) return fail(ops, job, StripReason::readFailed);
      job.droppedAfterImage = *dropped;
    }

    const Folder& folder = job.source->folder;
    auto created = ops.createTemp(folder);
    if (const auto* reason = failureOf(created)) return fail(ops, job, *reason);
    job.temp = std::get<TempFile>(std::move(created));

    StripReason copyFailure = StripReason::none;
    ByteSource again = ByteSource::reader(read, job.source->identity.size);
    const TempFile& temp = *job.temp;
    // With options, kept ranges can be many and tiny (every segment dropped between scans splits
    // one): those are gathered through a window of their own and written together, not one call
    // each. The default strip copies every range as it comes.
    const bool gather = options.changesOutput();
    ByteSource small = ByteSource::reader(read, job.source->identity.size, kGatherBytes);
    Bytes pending;
    // What was written where, to tell what it carries and to prove it without the strip's help.
    OutputLayout layout;
    const bool keepLayout = options.reportLeft || options.verify;
    const auto writePending = [&] {
      if (!pending.empty() && copyFailure == StripReason::none)
        copyFailure = ops.appendBytes(temp.handle, pending);
      pending.clear();
    };
    const auto gathered = [&](ByteSpan bytes) {
      pending.insert(pending.end(), bytes.begin(), bytes.end());
      if (std::ssize(pending) >= kGatherBytes) writePending();
    };
    const KeptRanges copied = forEachKeptRange(
        again,
        [&](std::int64_t offset, std::int64_t length) {
          if (copyFailure != StripReason::none) return;
          if (keepLayout) layout.addRange(offset, length);
          if (gather && length < kSmallRange) {
            const auto bytes = small.view(offset, static_cast<std::size_t>(length));
            if (!bytes) {
              copyFailure = StripReason::changedWhileCleaning;  // the file shrank, as copyRange finds
              return;
            }
            return gathered(*bytes);
          }
          writePending();
          // A long range goes in steps, so that progress moves within a large photo.
          for (std::int64_t done = 0; done < length && copyFailure == StripReason::none;) {
            const std::int64_t step = std::min(length - done, kProgressStep);
            copyFailure = ops.copyRange(in, offset + done, step, temp.handle);
            done += step;
            if (length > kProgressStep) progress.reached(job, offset + done);
          }
        },
        options,
        [&](ByteSpan bytes) {
          if (copyFailure != StripReason::none) return;
          if (keepLayout) layout.addInsert(bytes);
          gathered(bytes);
        });
    writePending();
    if (copyFailure != StripReason::none) return fail(ops, job, copyFailure);
    // Without a lease, what is left to see a writer by: the photo's size and time, which moved
    // while it was read.
    if (ops.writtenSinceOpened(*job.source)) return fail(ops, job, StripReason::inUse);
    if (copied.status != WalkStatus::complete || copied.keptBytes != plan.keptBytes)
      return fail(ops, job, StripReason::changedWhileCleaning);
    if (options.verify) {
      const ReadAt written = [&ops, &temp](std::int64_t offset, std::span<std::uint8_t> out) {
        return ops.readAt(temp.handle, offset, out);
      };
      std::vector<ResidualItem> left;
      if (!verifyWritten(layout, read, job.source->identity.size, written, options, left))
        return fail(ops, job, StripReason::verificationFailed);
      if (options.reportLeft) job.left = std::move(left);
    } else if (options.reportLeft) {
      // A layout too split to hold (only hostile files) is read from the written file instead.
      auto left = leftThroughLayout(layout, read);
      job.left =
          left ? std::move(*left) : leftIn(ops, temp.handle, plan.keptBytes, ResidualScope::headerAndTail);
    }
    const StripReason stamped = ops.applyStamp(
        *job.temp, *job.source, mode == StripMode::inPlace ? StampKind::replacement : StampKind::copy);
    if (stamped != StripReason::none) return fail(ops, job, stamped);
    // A writer that opened the photo while it was read may still be adding to it: let it go now
    // rather than hold the writer up until the batch is named.
    if (ops.writerArrived(*job.source)) return fail(ops, job, StripReason::changedWhileCleaning);
    job.removed = std::max<std::int64_t>(removed, 0);
    // A copy's source keeps its name: its identity is all the commit needs, so the batch holds
    // one open file per photo. In place the source stays open until its name is taken over: the
    // old file is then freed when the batch lets go of it, off the one thread that renames.
    if (mode == StripMode::copy || !kKeepSourceUntilNamed) {
      // What was read is now in the copy, whole: the lease has done its work.
      ops.close(job.source->handle);
      job.source->handle = -1;
    }
  } catch (const std::bad_alloc&) {
    fail(ops, job, StripReason::outOfMemory);
  } catch (...) {
    fail(ops, job, StripReason::writeFailed);
  }
}

/// Runs `work(i)` for i in [0, count) on up to `threads` threads, the calling one included.
template <typename Work>
void forEachParallel(std::size_t count, unsigned threads, const Work& work) {
  std::atomic<std::size_t> next{0};
  const auto drain = [&] {
    for (std::size_t i = next++; i < count; i = next++) work(i);
  };
  std::vector<std::jthread> helpers;
  const unsigned extra = static_cast<unsigned>(std::min<std::size_t>(threads, count)) - (count > 0 ? 1 : 0);
  for (unsigned t = 0; t < extra; ++t) {
    try {
      helpers.emplace_back(drain);
    } catch (...) {
      break;  // fewer helpers; the calling thread still does the work
    }
  }
  drain();
}

/// Names one flushed file, checking just before that its source is still the file that was read.
bool publish(FileOps& ops, Job& job, StripMode mode) {
  const StripReason unchanged = ops.checkUnchanged(*job.source);
  if (unchanged != StripReason::none) {
    fail(ops, job, unchanged);
    return false;
  }
  StripReason failure = StripReason::none;
  if (mode == StripMode::inPlace) {
    // Made before the rename: nothing after it may need memory.
    job.output = job.path;  // a link stays the name the user gave
    failure = ops.replace(*job.temp, *job.source);
    job.named = failure == StripReason::none;
  } else {
    for (std::int64_t k = 1;; ++k) {
      std::string candidate = copyCandidate(job.path, k);
      const PublishStatus status = ops.publishNew(*job.temp, candidate, failure);
      if (status == PublishStatus::nameTaken) continue;
      if (status == PublishStatus::failed && failure == StripReason::none) failure = StripReason::writeFailed;
      job.named = status == PublishStatus::published;
      job.output = std::move(candidate);
      break;
    }
  }
  if (failure != StripReason::none) {
    fail(ops, job, failure);
    return false;
  }
  return true;
}

/// Closes files on a few threads of its own. Closing the last handle of a file that lost its
/// name frees its blocks, which is mostly waiting on the file system's journal: done beside the
/// renames, many at once, that wait overlaps (2,000 small photos in place: 0.17 s on the renaming
/// thread, 0.05 s on eight beside it, here). Closes inline when it has no threads.
class Releaser {
 public:
  Releaser(FileOps& ops, unsigned threads) : ops_(ops) {
    for (unsigned t = 0; t < threads; ++t) {
      try {
        workers_.emplace_back([this] { drain(); });
      } catch (...) {
        break;
      }
    }
  }
  ~Releaser() {
    {
      const std::lock_guard lock(mutex_);
      done_ = true;
    }
    ready_.notify_all();
    workers_.clear();  // joins, after the queue is empty
  }
  Releaser(const Releaser&) = delete;
  Releaser& operator=(const Releaser&) = delete;

  void release(FileHandle handle) {
    if (!workers_.empty()) {
      try {
        const std::lock_guard lock(mutex_);
        queue_.push_back(handle);
        ready_.notify_one();
        return;
      } catch (...) {
        // no room in the queue: close it here
      }
    }
    ops_.close(handle);
  }

 private:
  void drain() {
    std::unique_lock lock(mutex_);
    for (;;) {
      ready_.wait(lock, [this] { return done_ || !queue_.empty(); });
      if (queue_.empty()) return;
      const FileHandle handle = queue_.back();
      queue_.pop_back();
      lock.unlock();
      ops_.close(handle);
      lock.lock();
    }
  }

  FileOps& ops_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::vector<FileHandle> queue_;
  bool done_ = false;
  std::vector<std::jthread> workers_;  // last: joined before the queue it drains goes
};

/// Flushes the batch's cleaned files together, names them one by one (names in one folder are
/// changed one at a time by the system anyway; threads only queue for it), then makes each
/// folder's names durable, before any outcome is reported.
void commit(FileOps& ops, std::span<Job> batch, StripMode mode) {
  std::vector<FileHandle> handles;
  std::vector<Job*> waiting;
  // All the memory the commit needs, taken before anything is named.
  handles.reserve(batch.size());
  waiting.reserve(batch.size());
  for (Job& job : batch) {
    if (!job.temp) continue;
    // Let a writer that came meanwhile go on before the flush, which can take a while.
    if (job.source && ops.writerArrived(*job.source)) {
      fail(ops, job, StripReason::changedWhileCleaning);
      continue;
    }
    handles.push_back(job.temp->handle);
    waiting.push_back(&job);
  }
  const StripReason flushed = ops.flush(handles);
  if (flushed != StripReason::none) {
    for (Job* job : waiting) fail(ops, *job, flushed);
    return;
  }
  {
    // In place, a renamed-over file is let go of as soon as it has lost its name; a lone file is
    // closed inline, where starting threads would cost more than they overlap.
    const unsigned releaseThreads =
        mode == StripMode::inPlace && kKeepSourceUntilNamed && waiting.size() > 1
            ? static_cast<unsigned>(std::min<std::size_t>(kReleaseThreads, waiting.size()))
            : 0;
    Releaser releaser(ops, releaseThreads);
    for (Job* job : waiting) {
      try {
        publish(ops, *job, mode);
      } catch (...) {
        endInterrupted(ops, *job, mode);
      }
      if (job->named && job->source && job->source->handle != -1) {
        releaser.release(job->source->handle);
        job->source->handle = -1;
      }
    }
    for (std::size_t i = 0; i < waiting.size(); ++i) {
      if (!waiting[i]->named) continue;
      const Folder& folder = waiting[i]->source->folder;
      // Once per folder. Found by looking back rather than kept in a set, which would need memory
      // after the names were taken.
      const bool seen =
          std::any_of(waiting.begin(), waiting.begin() + static_cast<std::ptrdiff_t>(i),
                      [&](const Job* job) { return job->named && job->source->folder.path == folder.path; });
      // A folder that cannot be synced (rare; not every file system allows it) still holds the old
      // file or the new one under each name, so the files count as cleaned.
      if (!seen) (void)ops.syncFolder(folder);
    }
  }  // every replaced file let go of before the batch is reported
  for (Job* job : waiting)
    if (job->named) finishNamed(ops, *job, mode);
}

/// What every batch of a run shares.
struct BatchRun {
  StripMode mode;
  unsigned threads;
  const StripOptions& options;
  Sweeper& sweeper;
  ByteProgress& progress;
};

/// Prepares the batch's photos side by side, then commits them together. A photo that found no
/// room while others of its batch held theirs goes again, in batches half as large down to one
/// photo: once committed in place, each frees the room of the photo it replaced.
void runBatch(FileOps& ops, std::span<Job> batch, const BatchRun& run) {
  forEachParallel(batch.size(), run.threads, [&](std::size_t i) {
    prepare(ops, batch[i], run.mode, run.sweeper, run.options, run.progress);
  });
  try {
    commit(ops, batch, run.mode);
  } catch (...) {
    for (Job& job : batch) endInterrupted(ops, job, run.mode);
  }
  if (batch.size() < 2) return;
  const auto noRoom = [](const Job& job) {
    return job.outcome && !job.outcome->ok && job.outcome->reason == StripReason::noSpace;
  };
  const auto count = static_cast<std::size_t>(std::count_if(batch.begin(), batch.end(), noRoom));
  if (count == 0) return;
  std::vector<std::size_t> places;
  std::vector<Job> again;
  try {
    places.reserve(count);
    again.reserve(count);
  } catch (...) {
    return;  // no memory for another try: the rows say what stopped them
  }
  for (std::size_t i = 0; i < batch.size(); ++i) {
    if (!noRoom(batch[i])) continue;
    Job& job = batch[i];
    job.path = std::move(job.outcome->path);
    job.outcome.reset();
    places.push_back(i);
    again.push_back(std::move(job));
  }
  const std::size_t smaller = std::max<std::size_t>(1, batch.size() / 2);
  for (std::size_t start = 0; start < again.size(); start += smaller)
    runBatch(ops, std::span(again).subspan(start, std::min(smaller, again.size() - start)), run);
  for (std::size_t k = 0; k < places.size(); ++k) batch[places[k]] = std::move(again[k]);
}

std::int64_t sizeOnDisk(const std::string& path) {
  std::error_code error;
  try {
    const auto size = std::filesystem::file_size(toFsPath(path), error);
    return error ? 0 : static_cast<std::int64_t>(size);
  } catch (const std::filesystem::filesystem_error&) {
    return 0;  // a name that is not UTF-8 (Windows); the file's own turn reports it
  }
}

/// The path with links followed and made absolute, to tell two names of one file apart; the path
/// itself when that fails.
std::string canonicalOr(const std::string& path) {
  try {
    std::error_code error;
    const auto resolved = std::filesystem::canonical(toFsPath(path), error);
    return error ? path : fromFsPath(resolved);
  } catch (const std::filesystem::filesystem_error&) {
    return path;
  }
}

/// The real name of the folder the last photo came from, so that the photos of one folder, the
/// usual run, resolve it once and not once each.
struct ResolvedFolder {
  std::string folder;    ///< as the paths give it, with its trailing separator
  std::string resolved;  ///< links followed and made absolute
  bool known = false;
};

}  // namespace

std::string copyCandidate(const std::string& path, std::int64_t k) {
  const auto [folder, name] = splitFolder(path);
  const auto [base, extension] = splitExtension(name);
  std::string out;
  out.reserve(path.size() + 16);
  out.append(folder).append(base).append(kCopyMarker);
  if (k >= 2) out.append(" (").append(std::to_string(k)).append(")");
  out.append(extension);
  return out;
}

std::string folderOf(const std::string& path) {
  const auto [folder, name] = splitFolder(path);
  if (folder.empty()) return ".";
  if (folder.size() == 1) return std::string(folder);  // the root
#ifdef _WIN32
  // A drive's root ("C:\\") or the drive's current folder ("C:") keeps its last character.
  if (folder.back() == ':' || folder[folder.size() - 2] == ':') return std::string(folder);
#endif
  return std::string(folder.substr(0, folder.size() - 1));
}

namespace {

/// A file with more than one name, as a run's start finds it.
struct LinkedFile {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::size_t index = 0;  ///< of the path
};

/// A path that names a plain file, not a link, as its plan needs it: its size, and in place its real
/// name, made of its folder's real name and its own (one lstat instead of resolving every part of
/// the path again). False for anything else (a link, a missing file, a folder that cannot be
/// resolved, Windows), which the general way then takes. `linked` is set for a file of several names.
bool planPlainFile(const std::string& path, StripMode mode, ResolvedFolder& last, std::int64_t& size,
                   std::string& file, std::optional<LinkedFile>& linked) {
#ifdef _WIN32
  (void)path, (void)mode, (void)last, (void)size, (void)file, (void)linked;
  return false;
#else
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
  size = static_cast<std::int64_t>(status.st_size);
  if (status.st_nlink > 1)
    linked =
        LinkedFile{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino), 0};
  if (mode != StripMode::inPlace) return true;
  const auto [folder, name] = splitFolder(path);
  if (!last.known || last.folder != folder) {
    last.known = false;
    last.folder = std::string(folder);
    std::error_code error;
    const auto resolved = std::filesystem::canonical(toFsPath(folderOf(path)), error);
    if (error) return false;
    last.resolved = fromFsPath(resolved);
    if (last.resolved.empty() || last.resolved.back() != '/') last.resolved += '/';
    last.known = true;
  }
  file = last.resolved + std::string(name);
  return true;
#endif
}

/// What a run learns of a path at its start, before any turn; the rest of its job is made when
/// its batch comes, so that a long run holds only one batch of jobs.
struct Planned {
  std::int64_t size = 0;
  std::size_t folder = 0;  ///< its folder's mark among the run's marks
  std::string file;        ///< in place: the file it names, links followed, where that is another name
  std::int64_t namesCleanedLater = 0;  ///< see Job
};

/// For each in-place path naming a file of several names: how many other names of that file come
/// later in the run. The note on a photo's other names is about those the run leaves alone; a
/// name cleaned in a later turn no longer holds the old file when the run ends.
void countNamesCleanedLater(std::vector<LinkedFile>& linked, const std::vector<std::string>& paths,
                            std::vector<Planned>& plan) {
  const auto nameOf = [&](std::size_t i) -> const std::string& {
    return plan[i].file.empty() ? paths[i] : plan[i].file;
  };
  std::ranges::sort(linked, {}, [](const LinkedFile& f) { return std::tie(f.device, f.inode, f.index); });
  for (std::size_t begin = 0; begin < linked.size();) {
    std::size_t end = begin;
    while (end < linked.size() && linked[end].device == linked[begin].device &&
           linked[end].inode == linked[begin].inode)
      ++end;
    // The names of later turns, each once (a name given twice is cleaned once), but its own.
    std::set<std::string_view> later;
    for (std::size_t a = end; a-- > begin;) {
      const std::string& name = nameOf(linked[a].index);
      plan[linked[a].index].namesCleanedLater = std::ssize(later) - (later.contains(name) ? 1 : 0);
      later.insert(name);
    }
    begin = end;
  }
}

}  // namespace

std::vector<StripOutcome> stripAllWith(FileOps& ops, std::vector<std::string>&& paths, StripMode mode,
                                       const StripProgressHandler& onFileDone, unsigned threads,
                                       const StripOptions& options, const StripBytesHandler& onBytes,
                                       bool keepDelivered) {
  std::vector<Planned> plan(paths.size());
  std::vector<Result<FolderMark>> marks;
  StripProgress progress;
  progress.filesTotal = paths.size();
  // Each photo's folder is marked as it is now, before any turn: a folder swapped for another or
  // for a link later in the run (a batch may wait minutes) is then refused, not written into.
  // Photos of one folder usually come together, so the last mark is reused.
  std::string lastFolder;
  ResolvedFolder resolvedFolder;
  std::vector<LinkedFile> linked;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    std::string file;
    std::optional<LinkedFile> several;
    if (!planPlainFile(paths[i], mode, resolvedFolder, plan[i].size, file, several)) {
      plan[i].size = sizeOnDisk(paths[i]);
      if (mode == StripMode::inPlace) file = canonicalOr(paths[i]);
    }
    progress.bytesTotal += plan[i].size;
    // In place the file a link names is replaced, in its own folder; a copy goes beside the path.
    std::string folder = folderOf(mode == StripMode::inPlace ? file : paths[i]);
    if (marks.empty() || folder != lastFolder) {
      marks.push_back(ops.markFolder(folder));
      lastFolder = std::move(folder);
    }
    plan[i].folder = marks.size() - 1;
    if (file != paths[i]) plan[i].file = std::move(file);
    if (several && mode == StripMode::inPlace) {
      several->index = i;
      linked.push_back(*several);
    }
  }
  countNamesCleanedLater(linked, paths, plan);
  const auto batchName = [&](std::size_t i) -> const std::string& {
    return plan[i].file.empty() ? paths[i] : plan[i].file;
  };
  Sweeper sweeper(ops);
  ByteProgress byteProgress(onBytes, progress);
  std::vector<StripOutcome> outcomes;
  if (keepDelivered) outcomes.reserve(paths.size());
  bool delivering = static_cast<bool>(onFileDone);
  // Until it is named a photo holds its cleaned file and its folder open, and in place its source.
  const std::size_t filesPerPhoto =
      (mode == StripMode::inPlace && kKeepSourceUntilNamed ? 2 : 1) + (kHoldsFolders ? 1 : 0);
  const std::size_t batchFiles =
      std::clamp<std::size_t>(ops.openFileBudget() / filesPerPhoto, 1, kMaxBatchFiles);
  ops.reserveHandles(std::min(batchFiles, paths.size()) * filesPerPhoto + kOtherHandles);
  // One batch of jobs, made once and used again for every batch.
  std::vector<Job> jobs(std::min(batchFiles, paths.size()));
  // A file twice in one batch would be read before its first turn is written: the same path in
  // either mode, the same file under two names (a link and its target) in place.
  for (std::size_t start = 0; start < paths.size();) {
    std::size_t end = start;
    std::int64_t bytes = 0;
    try {
      std::set<std::string_view> inBatch;
      while (end < paths.size() && end - start < batchFiles && bytes < kBatchBytes &&
             inBatch.insert(batchName(end)).second) {
        bytes += plan[end].size;
        ++end;
      }
    } catch (...) {
      end = std::max(end, start + 1);  // no memory to tell names apart: a batch of one needs none
    }
    const std::span<Job> batch(jobs.data(), end - start);
    for (std::size_t k = 0; k < batch.size(); ++k) {
      Job& job = batch[k];
      const std::size_t i = start + k;
      job.size = plan[i].size;
      job.folder = &marks[plan[i].folder];
      job.namesCleanedLater = plan[i].namesCleanedLater;
      // Handed over, not copied: a photo's row names it even when no memory is left.
      job.path = std::move(paths[i]);
    }
    runBatch(ops, batch, {mode, threads, options, sweeper, byteProgress});
    for (Job& job : batch) {
      if (!job.outcome) fail(ops, job, StripReason::writeFailed);
      ++progress.filesDone;
      progress.bytesDone += job.size;
      byteProgress.settle(job);
      if (delivering) {
        try {
          onFileDone(*job.outcome, progress);
        } catch (...) {
          // A report that could not be shown changes nothing on disk; the run goes on. A caller
          // that keeps no outcomes of its own gets this one and every later one back instead.
          if (!keepDelivered) delivering = false;
        }
      }
      if (keepDelivered || !delivering) {
        try {
          outcomes.push_back(std::move(*job.outcome));
        } catch (...) {
          // No memory left to keep it: the caller finds one outcome fewer than paths.
        }
      }
      job = Job{};  // release the path's memory and any handle already closed
    }
    start = end;
  }
  return outcomes;
}

std::vector<StripOutcome> stripAllWith(FileOps& ops, const std::vector<std::string>& paths, StripMode mode,
                                       const StripProgressHandler& onFileDone, unsigned threads,
                                       const StripOptions& options, const StripBytesHandler& onBytes,
                                       bool keepDelivered) {
  std::vector<std::string> own = paths;
  return stripAllWith(ops, std::move(own), mode, onFileDone, threads, options, onBytes, keepDelivered);
}

StripOutcome stripOneWith(FileOps& ops, const std::string& path, StripMode mode,
                          const StripOptions& options) {
  std::vector<StripOutcome> outcomes = stripAllWith(ops, {path}, mode, {}, 1, options);
  if (outcomes.empty()) return {path, false, 0, StripReason::outOfMemory};  // none could be kept
  return std::move(outcomes.front());
}

}  // namespace detail

const char* stripModeName(StripMode mode) {
  return mode == StripMode::inPlace ? "inPlace" : "copy";
}

const char* stripReasonText(StripReason reason) {
  switch (reason) {
    case StripReason::none:
      return "";
    case StripReason::notAReadablePhoto:
      return "not a JPEG, PNG, WebP, HEIC or AVIF it can read";
    case StripReason::symbolicLink:
      return "symbolic link";
    case StripReason::notFound:
      return "no such file";
    case StripReason::notRegularFile:
      return "not a regular file";
    case StripReason::permissionDenied:
      return "permission denied";
    case StripReason::noSpace:
      return "no space left on the device";
    case StripReason::nameTooLong:
      return "name too long";
    case StripReason::outOfMemory:
      return "out of memory";
    case StripReason::changedWhileCleaning:
      return "changed while cleaning";
    case StripReason::inUse:
      return "in use by another program";
    case StripReason::readOnly:
      return "read-only";
    case StripReason::readOnlyFileSystem:
      return "read-only file system";
    case StripReason::mountPoint:
      return "a mount point (a file mounted on its own)";
    case StripReason::readFailed:
      return "the file could not be read";
    case StripReason::writeFailed:
      return "the cleaned file could not be written";
    case StripReason::verificationFailed:
      return "verification failed";
    case StripReason::newerVersionKept:
      return "changed while cleaning: your newer version is kept";
  }
  return "the cleaned file could not be written";
}

bool isSkipReason(StripReason reason) {
  return reason == StripReason::notAReadablePhoto || reason == StripReason::symbolicLink;
}

std::future<std::vector<StripOutcome>> StripOps::strip(std::vector<std::string> paths, StripMode mode) {
  return stripWithProgress(std::move(paths), mode, {});
}

std::future<std::vector<StripOutcome>> StripOps::stripWithProgress(std::vector<std::string> paths,
                                                                   StripMode mode,
                                                                   StripProgressHandler onFileDone) {
  return stripWithProgress(std::move(paths), mode, StripOptions{}, std::move(onFileDone));
}

std::future<std::vector<StripOutcome>> StripOps::stripWithProgress(std::vector<std::string> paths,
                                                                   StripMode mode, StripOptions options,
                                                                   StripProgressHandler onFileDone) {
  return stripWithProgress(std::move(paths), mode, options, std::move(onFileDone), {});
}

namespace {

std::future<std::vector<StripOutcome>> startRun(std::vector<std::string> paths, StripMode mode,
                                                StripOptions options, StripProgressHandler onFileDone,
                                                StripBytesHandler onBytes, bool keepDelivered) {
  // The worker owns its paths; nothing it touches is shared with the caller.
  return std::async(
      std::launch::async, [paths = std::move(paths), mode, options, onFileDone = std::move(onFileDone),
                           onBytes = std::move(onBytes), keepDelivered]() mutable {
        detail::SystemFileOps ops;
        // Twice the cores: a preparing thread mostly waits on the file system, and another fills that wait.
        const unsigned threads = std::clamp(std::thread::hardware_concurrency() * 2, 2u, detail::kMaxThreads);
        try {
          // Each path moves into its row as its turn comes.
          return detail::stripAllWith(ops, std::move(paths), mode, onFileDone, threads, options, onBytes,
                                      keepDelivered);
        } catch (...) {
          // Only looking up the paths before any turn can throw (out of memory): no file was touched,
          // and no path was handed over yet.
          std::vector<StripOutcome> outcomes;
          for (const auto& path : paths) outcomes.push_back({path, false, 0, StripReason::outOfMemory});
          return outcomes;
        }
      });
}

}  // namespace

std::future<std::vector<StripOutcome>> StripOps::stripWithProgress(std::vector<std::string> paths,
                                                                   StripMode mode, StripOptions options,
                                                                   StripProgressHandler onFileDone,
                                                                   StripBytesHandler onBytes) {
  return startRun(std::move(paths), mode, options, std::move(onFileDone), std::move(onBytes), true);
}

std::future<std::vector<StripOutcome>> StripOps::stripStreamed(std::vector<std::string> paths, StripMode mode,
                                                               StripOptions options,
                                                               StripProgressHandler onFileDone,
                                                               StripBytesHandler onBytes) {
  return startRun(std::move(paths), mode, options, std::move(onFileDone), std::move(onBytes), false);
}

StripOutcome StripOps::stripOne(const std::string& path, StripMode mode) {
  return stripOne(path, mode, StripOptions{});
}

StripOutcome StripOps::stripOne(const std::string& path, StripMode mode, const StripOptions& options) {
  try {
    detail::SystemFileOps ops;
    return detail::stripOneWith(ops, path, mode, options);
  } catch (...) {
    return {path, false, 0, StripReason::outOfMemory};
  }
}

namespace {

/// The HEIF strip can clean the file (it may have nothing to remove): a file it declines is left
/// as it is, its clip too.
bool heifStripPlanned(ByteSpan bytes) {
  ByteSource source = ByteSource::memory(bytes);
  HeifFile file;
  return readHeifFile(source, file) == WalkStatus::complete && planHeifStrip(file, source).has_value();
}

/// A cleaned HEIF file with its motion photo's clip (if any) cleaned too, at its own length: found
/// in the cleaned file apart from the streamed strip's splice. A clip the original's XMP declares
/// (an XMP the strip removed) is as far from the end as it was, byte for byte: the strip removes
/// nothing after a clip. Else the cleaned file's own walk finds its `mpvd` box or appended movie.
Bytes withMotionClipCleaned(ByteSpan original, Bytes heif) {
  std::optional<MotionClip> clip;
  ByteSource was = ByteSource::memory(original);
  HeifFile before;
  if (readHeifFile(was, before) == WalkStatus::complete)
    if (const auto declared = heifDeclaredMotionClip(before, was)) {
      const std::int64_t at = declared->offset - (std::ssize(original) - std::ssize(heif));
      const auto from = original.begin() + declared->offset;
      if (at >= 0 && std::equal(from, from + declared->length, heif.begin() + at))
        clip = MotionClip{at, declared->length};
    }
  ByteSource source = ByteSource::memory(heif);
  HeifFile file;
  if (readHeifFile(source, file) != WalkStatus::complete) return heif;
  if (!clip) clip = findHeifMotionClip(file, source);
  if (!clip || !heifClipStandsAlone(file, *clip)) return heif;
  const auto plan = planMotionClipInPlace(source, *clip);
  if (!plan) return heif;
  Bytes cleaned;
  cleaned.reserve(static_cast<std::size_t>(clip->length));
  for (const MoviePiece& p : plan->pieces) {
    const auto from = p.from >= 0 ? ByteSpan(heif).subspan(static_cast<std::size_t>(clip->offset + p.from))
                                  : ByteSpan(plan->own).subspan(p.own);
    cleaned.insert(cleaned.end(), from.begin(), from.begin() + p.length);
  }
  std::ranges::copy(cleaned, heif.begin() + clip->offset);
  return heif;
}

}  // namespace

Bytes StripOps::stripByType(ByteSpan bytes) {
  return stripByType(bytes, StripOptions{});
}

Bytes StripOps::stripByType(ByteSpan bytes, const StripOptions& options) {
  const bool withOptions = options.changesOutput();
  switch (detectPhotoFormat(bytes.first(std::min(bytes.size(), kFormatProbeBytes)), std::ssize(bytes))) {
    case PhotoFormat::jpeg:
      // With or without options: a motion photo's or a gain map's declaration is written back.
      return withMultiPictureIndexRewritten(bytes, stripJpegWith(bytes, options));
    case PhotoFormat::png:
      return withOptions ? stripPngWith(bytes, options) : stripPngMetadata(bytes);
    case PhotoFormat::webp:
      return stripWebpMetadata(bytes, options);
    case PhotoFormat::heic:
    case PhotoFormat::avif:
      // The thorough strip also removes the top-level boxes that only identify, and cleans a motion
      // photo's clip in place.
      return options.thorough && heifStripPlanned(bytes)
                 ? withMotionClipCleaned(bytes, stripHeifMetadata(bytes, true))
                 : stripHeifMetadata(bytes, options.thorough);
    case PhotoFormat::mp4:
    case PhotoFormat::mov:
      return stripMovieMetadata(bytes, options.thorough);
    default:
      return Bytes(bytes.begin(), bytes.end());
  }
}

}  // namespace clarvo
