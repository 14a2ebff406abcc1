#pragma once
/// Strip operations: clean a list of files in place or as `_clean` copies on a background worker.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "decline.hpp"
#include "jpeg.hpp"
#include "photo_format.hpp"
#include "residual.hpp"
#include "strip_options.hpp"

namespace clarvo {

enum class StripMode { inPlace, copy };

/// "inPlace" / "copy": the names stored in the settings.
const char* stripModeName(StripMode mode);

/// Why a file was skipped or failed, carried beside the outcome's own fields.
enum class StripReason {
  none,  ///< cleaned, or had nothing to remove
  // Skipped: ok, nothing removed, the file left as it is.
  notAReadablePhoto,  ///< no photo (JPEG, PNG, WebP) the walks can follow
  symbolicLink,       ///< a link met inside a folder, not followed (set by the caller's walk)
  // Failed.
  notFound,
  notRegularFile,
  permissionDenied,
  noSpace,
  nameTooLong,
  outOfMemory,
  changedWhileCleaning,  ///< replaced, deleted or written to while its turn ran
  inUse,                 ///< another program has it open for writing (it may still be arriving)
  readOnly,              ///< in place: the photo's owner marked it read-only
  readOnlyFileSystem,    ///< the photo's file system is mounted read-only
  mountPoint,  ///< in place: the photo is a file mounted on its own (a bind mount), which no rename can
               ///< replace
  readFailed,
  writeFailed,
  verificationFailed,  ///< the written file is not what the strip meant to write (StripOptions::verify)
  newerVersionKept,    ///< in place: another program put something new under the name as it was
                       ///< replaced; that stays, the cleaned file goes
};

/// Plain-English text of a reason for developers and the command line; empty for `none`.
const char* stripReasonText(StripReason reason);

/// A file left unchanged because it is no photo the walks can follow; ok, with nothing removed.
bool isSkipReason(StripReason reason);

struct StripOutcome {
  std::string path;                        ///< exactly as given (the source, also in copy mode)
  bool ok = false;                         ///< read, and either nothing to do or written completely
  std::int64_t removedBytes = 0;           ///< source length minus cleaned length when written, else 0
  StripReason reason = StripReason::none;  ///< why it failed, or why it was skipped
  /// What the file still carries after its turn (StripOptions::reportLeft; complete under
  /// StripOptions::verify); empty when not asked for or not readable.
  std::vector<ResidualItem> left{};
  /// The file actually written: in place the path itself, in copy mode the copy's name as taken
  /// (`_clean (2)` included); empty when nothing was written.
  std::string output{};
  /// In place: the other names (hard links) of the file replaced, which still hold what it had.
  std::int64_t otherNames = 0;
  /// In place: the replaced file could not keep the source's owner or group.
  bool ownerChanged = false;
  /// The container the walk found; `other` when the file was not read or is none it walks.
  PhotoFormat format = PhotoFormat::other;
  /// Why a skipped file (StripReason::notAReadablePhoto) was left as it is.
  Decline decline{};
  /// The thorough strip removed a JPEG's motion-photo clip or the images its index lists (a gain
  /// map, a depth map), with what declared them, because it could not clean and prove them.
  bool droppedAfterImage = false;

  /// Outcomes compare by what happened to the file: `format` and `decline` describe the file, not
  /// the result, and are read on their own.
  friend bool operator==(const StripOutcome& a, const StripOutcome& b) {
    return a.path == b.path && a.ok == b.ok && a.removedBytes == b.removedBytes && a.reason == b.reason &&
           a.left == b.left && a.output == b.output && a.otherNames == b.otherNames &&
           a.ownerChanged == b.ownerChanged && a.droppedAfterImage == b.droppedAfterImage;
  }
};

/// The file was written anew: bytes removed, or changed at the same size (a video's header times
/// zeroed, a motion photo's clip cleaned in place).
inline bool wasCleaned(const StripOutcome& o) {
  return o.ok && (o.removedBytes > 0 || !o.output.empty());
}

/// Reported after each file is finished (written and on disk, or failed), in the order of the paths.
struct StripProgress {
  std::size_t filesDone = 0;
  std::size_t filesTotal = 0;
  std::int64_t bytesDone = 0;   ///< sizes of the finished files as found at the start
  std::int64_t bytesTotal = 0;  ///< sizes of all files as found at the start
};
using StripProgressHandler = std::function<void(const StripOutcome& finished, const StripProgress& progress)>;
/// Reported while a large file is written, every few megabytes of it: `bytesDone` then also counts
/// the bytes of files not finished yet, so it can run ahead of the next file's report. Called from
/// the worker's threads, one call at a time.
using StripBytesHandler = std::function<void(const StripProgress& progress)>;

class StripOps {
 public:
  /// Starts one background worker that owns copies of `paths` and `mode` and cleans the files.
  /// The future yields one outcome per path, in order; every cleaned file and its name are on
  /// disk before it is reported. Throws std::system_error when the worker cannot be started;
  /// per-file problems are outcomes, never exceptions.
  static std::future<std::vector<StripOutcome>> strip(std::vector<std::string> paths, StripMode mode);

  /// The same, calling `onFileDone` on the worker after each file, in the order of the paths.
  static std::future<std::vector<StripOutcome>> stripWithProgress(std::vector<std::string> paths,
                                                                  StripMode mode,
                                                                  StripProgressHandler onFileDone);

  /// The same under `options`; with default options exactly the call above.
  static std::future<std::vector<StripOutcome>> stripWithProgress(std::vector<std::string> paths,
                                                                  StripMode mode, StripOptions options,
                                                                  StripProgressHandler onFileDone);
  /// The same, also calling `onBytes` as bytes within a large file are written.
  static std::future<std::vector<StripOutcome>> stripWithProgress(std::vector<std::string> paths,
                                                                  StripMode mode, StripOptions options,
                                                                  StripProgressHandler onFileDone,
                                                                  StripBytesHandler onBytes);

  /// The same for runs too long to hold every outcome (100,000 photos): each outcome goes to
  /// `onFileDone` alone, and the future yields only those it did not take, from the first it threw
  /// on (out of memory) to the last, in order. Outcomes there was no memory left even to keep are
  /// missing: the caller finds fewer than it expects.
  static std::future<std::vector<StripOutcome>> stripStreamed(std::vector<std::string> paths, StripMode mode,
                                                              StripOptions options,
                                                              StripProgressHandler onFileDone,
                                                              StripBytesHandler onBytes);

  /// Cleans one file on the calling thread; never throws.
  static StripOutcome stripOne(const std::string& path, StripMode mode);
  static StripOutcome stripOne(const std::string& path, StripMode mode, const StripOptions& options);

  /// Chooses the codec by the leading bytes; other data comes back unchanged. The reference the
  /// streamed strip of files is held to.
  static Bytes stripByType(ByteSpan bytes);
  /// The same under `options`: the reference of the streamed strip with options.
  static Bytes stripByType(ByteSpan bytes, const StripOptions& options);
};

}  // namespace clarvo
