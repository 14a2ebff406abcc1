#pragma once
/// The multi-picture index (MPF, an APP2 segment) of a cleaned JPEG, written anew: its offsets
/// count from its own TIFF header, and its first entry gives the primary image's size, so bytes
/// the strip removes from the header (or the orientation it inserts) leave the index pointing at
/// the wrong place, and a gain map or depth map is lost to every reader that follows it.

#include <cstdint>
#include <optional>
#include <vector>

#include "byte_source.hpp"
#include "strip_with_options.hpp"

namespace clarvo {

/// The kept ranges of a JPEG under `options`, as forEachKeptJpegRangeWith gives them, with a kept
/// multi-picture index rewritten (as an insert of the same length) where the cleaned file moved
/// what it lists; exactly forEachKeptJpegRangeWith's output when nothing moved or there is none.
WalkStatus forEachKeptJpegRangeWithIndex(ByteSource& source, const StripOptions& options,
                                         const RangeSink& emit, const InsertSink& insert);

/// The in-memory reference: `cleaned` (the strip of `source` without the index rewritten) with its
/// index made to list the images where they now lie. Unchanged when there is nothing to rewrite.
Bytes withMultiPictureIndexRewritten(ByteSpan source, Bytes cleaned);

/// One image the index lists: its size and its offset from the index's TIFF header (0 for the
/// primary image), and where those two fields lie in the index segment's payload.
struct MultiPictureEntry {
  std::uint32_t size = 0;
  std::uint32_t offset = 0;
  std::size_t at = 0;  ///< of the entry, in the payload
};

struct MultiPictureIndex {
  bool little = false;
  std::vector<MultiPictureEntry> entries;
};

/// The entries of an index segment's payload (after its length field, from "MPF" on); absent when
/// it is no index this program reads.
std::optional<MultiPictureIndex> parseMultiPictureIndex(ByteSpan payload);

/// Sets entry `i`'s size and offset in `payload`.
void setMultiPictureEntry(Bytes& payload, const MultiPictureIndex& index, std::size_t i, std::uint32_t size,
                          std::uint32_t offset);

/// Bytes from an index segment's first byte to its TIFF header, from which its offsets count.
inline constexpr std::int64_t kMultiPictureTiffAt = 8;

/// The first index segment of a JPEG's header and where its primary image ends (just past its EOI;
/// -1 when its scans have no end).
struct MultiPictureFound {
  WalkStatus status = WalkStatus::absent;
  std::optional<JpegSegment> index;
  std::int64_t primaryEnd = -1;
};
MultiPictureFound findMultiPictureIndex(ByteSource& source);

/// The index's entries of a JPEG in memory: (size, offset from the index's TIFF header) of each
/// image, in order; absent when it has none it can read.
std::optional<std::vector<std::pair<std::uint32_t, std::uint32_t>>> multiPictureEntries(ByteSpan jpeg);

}  // namespace clarvo
