#pragma once
/// The strip as byte ranges to keep: what lets a file be cleaned by copying ranges file to file,
/// with memory bounded whatever the file's size or segment count. The in-memory strip
/// (StripOps::stripByType) is its reference: the kept ranges, concatenated, are its output.

#include <cstdint>

#include "byte_source.hpp"
#include "jpeg.hpp"  // WalkStatus, RangeSink
#include "photo_format.hpp"
#include "strip_with_options.hpp"

namespace clarvo {

struct KeptRanges {
  PhotoFormat format = PhotoFormat::other;
  /// complete: the ranges handed out are the cleaned file. absent: the file stays as it is
  /// (no format this program walks, or not a stream the walk can follow). readFailed: nothing is known.
  WalkStatus status = WalkStatus::absent;
  std::int64_t keptBytes = 0;  ///< bytes of the cleaned file (ranges and inserts); meaningful when complete
  /// The ranges handed out are the whole source in order, with no insert: the cleaned file is the
  /// source. A strip can change bytes without changing the size (a video's times zeroed, boxes
  /// made `free`), so the size alone does not tell.
  bool unchanged = true;
};

/// Chooses the codec by the leading bytes, as StripOps::stripByType does, and hands its kept
/// ranges to `emit` in file order; `emit` may be empty to measure only.
KeptRanges forEachKeptRange(ByteSource& source, const RangeSink& emit);

/// The same under `options`, which may also insert bytes of their own (see InsertSink); with
/// default options exactly the function above.
KeptRanges forEachKeptRange(ByteSource& source, const RangeSink& emit, const StripOptions& options,
                            const InsertSink& insert);

}  // namespace clarvo
