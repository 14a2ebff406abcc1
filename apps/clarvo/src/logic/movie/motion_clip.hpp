#pragma once
/// The video clip of a motion photo, found by its declared extent, never by searching the bytes:
/// a HEIC's top-level `mpvd` box, or the clip a JPEG's XMP declares at its end (the
/// `Container:Directory` item whose semantic is MotionPhoto, or the older `MicroVideoOffset`). What
/// the clip holds is read by walking it as a movie, and it can be cleaned in place, at its length.

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "bmff_box.hpp"
#include "byte_source.hpp"
#include "heif.hpp"
#include "movie_strip.hpp"

namespace clarvo {

struct MotionClip {
  std::int64_t offset = 0;  ///< the clip's first byte, in the file
  std::int64_t length = 0;
  friend bool operator==(const MotionClip&, const MotionClip&) = default;
};

/// Among a HEIF file's top-level boxes: the payload of an `mpvd` box, else a movie appended after
/// the photo's boxes (a second `ftyp` there, and everything from it to the end). Whether it is a
/// movie is for the walk of it to say (summarizeMotionClip, planMotionClipInPlace).
std::optional<MotionClip> heifMotionClip(std::span<const BmffBox> topLevel);

/// The clip is the file's own: no item of the HEIF file has a byte in it, so cleaning it changes
/// nothing a picture reads.
bool heifClipStandsAlone(const HeifFile& file, const MotionClip& clip);

/// The clip a HEIF file's XMP item declares, as a JPEG's XMP does (see jpegMotionClipFromXmp): only
/// where it lies after the photo's boxes, as whole top-level boxes or in the unused tail of an
/// `mdat`, and no item has a byte in it. A failed read sets source.readFailed().
std::optional<MotionClip> heifDeclaredMotionClip(const HeifFile& file, ByteSource& source);

/// A HEIF motion photo's clip: an `mpvd` box, else the clip its XMP declares, else a movie
/// appended after its boxes; only one that stands alone.
std::optional<MotionClip> findHeifMotionClip(const HeifFile& file, ByteSource& source);

/// The clip a JPEG's XMP packet declares in a file of `fileSize` bytes: the MotionPhoto item of
/// `Container:Directory` (the clip is the last `Item:Length` bytes before the padding of the items
/// after it), else `GCamera:MicroVideoOffset` counted back from the end. Absent when the XMP
/// declares none or its numbers do not fit the file.
std::optional<MotionClip> jpegMotionClipFromXmp(std::string_view xmp, std::int64_t fileSize);

/// What the clip is and holds, by walking it as a movie.
struct MotionClipSummary {
  std::optional<double> seconds;
  bool position = false;  ///< a position tag or a track of positions
  bool camera = false;
  bool date = false;  ///< a date tag, or a non-zero header time
};
/// Absent when the clip is no movie the walk can follow; a failed read sets source.readFailed().
std::optional<MotionClipSummary> summarizeMotionClip(ByteSource& source, const MotionClip& clip);

/// A source that reads the clip alone, as a file of its own.
ByteSource motionClipSource(ByteSource& source, const MotionClip& clip);

/// The thorough strip of the clip at its own length (`free` boxes, every offset kept): pieces with
/// offsets inside the clip; absent when the clip cannot be cleaned and proved.
std::optional<MovieStripPlan> planMotionClipInPlace(ByteSource& source, const MotionClip& clip);

/// Passes a strip's ranges and inserts through, with the source's bytes of `clip` replaced by the
/// cleaned clip of `plan` (offsets inside the clip, as planMotionClipInPlace gives).
class MotionClipSplice {
 public:
  using Emit = std::function<void(std::int64_t, std::int64_t)>;
  using Insert = std::function<void(ByteSpan)>;
  MotionClipSplice(MotionClip clip, const MovieStripPlan& plan, Emit emit, Insert insert)
      : clip_(clip), plan_(plan), emit_(std::move(emit)), insert_(std::move(insert)) {}
  void range(std::int64_t from, std::int64_t length);
  void insert(ByteSpan bytes) {
    if (insert_) insert_(bytes);
  }

 private:
  MotionClip clip_;
  const MovieStripPlan& plan_;
  Emit emit_;
  Insert insert_;
};

}  // namespace clarvo
