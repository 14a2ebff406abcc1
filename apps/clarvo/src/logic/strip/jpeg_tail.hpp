#pragma once
/// What a JPEG holds after its primary image that the thorough strip keeps, each part cleaned on
/// its own: the images its multi-picture index lists (an HDR gain map, a depth map, a preview) and
/// a motion photo's clip. Without them the photo loses its HDR rendering or stops moving. Where
/// anything of it cannot be followed, cleaned and proved, nothing after the primary image stays,
/// and nothing declares it.

#include <cstdint>
#include <optional>
#include <vector>

#include "byte_source.hpp"
#include "jpeg.hpp"
#include "strip_with_options.hpp"

namespace clarvo {

struct MotionClipExtent {
  std::int64_t offset = 0;
  std::int64_t length = 0;
};

/// A stretch of a cleaned part: `length` bytes of the source from `from`, or (from -1) of the
/// part's own bytes from `own`.
struct JpegTailPiece {
  std::int64_t from = -1;
  std::int64_t length = 0;
  std::size_t own = 0;
};

struct JpegTailPart {
  std::int64_t offset = 0;  ///< in the source
  std::int64_t length = 0;
  bool clip = false;  ///< a motion photo's clip; else an image the index lists
  /// Samsung's trailer from its motion-photo entry on: the entry, its clip cleaned, and a directory
  /// of its own that lists that entry alone.
  bool samsung = false;
  std::vector<JpegTailPiece> pieces;
  Bytes own;
  std::int64_t size = 0;  ///< of the cleaned part
};

struct JpegTail {
  /// complete: `parts` says what stays. readFailed: nothing is known.
  WalkStatus status = WalkStatus::absent;
  std::vector<JpegTailPart> parts;   ///< in file order, one right after the other once cleaned
  std::optional<JpegSegment> index;  ///< the primary image's multi-picture index
  /// The new lengths of the directory's items that have one (see renderingXmpPacket); empty when
  /// the XMP has no directory.
  std::vector<std::int64_t> lengths;
};

/// The parts after the primary image, planned: the images the index lists, sorted, inside the
/// file, after the primary image and apart from each other, and the clip the XMP declares, in a
/// directory (if any) that lists exactly those; each image stripped as the thorough strip strips
/// the primary one (its rendering XMP kept), the clip cleaned in place at its length. Complete with
/// no parts when anything of that does not hold.
JpegTail planJpegTail(ByteSource& source);

/// The thorough strip of a JPEG whose `tail` (planned from `source`) keeps parts: the primary
/// image with its index rewritten and its declaration of the parts, then the cleaned parts; proved
/// before anything is handed out (each image's scans the source's, the clip's samples too), else
/// the primary image alone.
WalkStatus forEachKeptJpegRangeWithTail(ByteSource& source, const StripOptions& options, const JpegTail& tail,
                                        const RangeSink& emit, const InsertSink& insert);

/// The in-memory reference of forEachKeptJpegRangeWithTail.
Bytes stripJpegWithTail(ByteSpan bytes, const StripOptions& options, const JpegTail& tail);

/// Whether the thorough strip of this JPEG removes what its XMP declares (a motion photo's clip) or
/// its index lists (images after the primary one), because it could not follow or clean it: the
/// photo then stops moving or loses its gain map, which the report says. Absent when a read fails.
std::optional<bool> jpegThoroughDropsItsTail(ByteSource& source);

/// Samsung's motion-photo entry ("MotionPhoto_Data") in the trailer that ends a JPEG ("SEFH"
/// directory, its length, "SEFT"): where its data starts, where its clip (the entry's value) lies,
/// and what the directory keeps of it.
struct SamsungMotionEntry {
  std::int64_t data = 0;  ///< the entry's first byte
  MotionClipExtent clip;
  Bytes directory;  ///< the trailer's end as the strip writes it: a directory of this entry alone
};
/// Absent when the file ends with no such entry, or a read fails (source.readFailed()).
std::optional<SamsungMotionEntry> samsungMotionEntry(ByteSource& source);

/// A source that reads `length` bytes of `source` from `offset`, as a file of its own.
ByteSource partSource(ByteSource& source, std::int64_t offset, std::int64_t length);

}  // namespace clarvo
