#pragma once
/// The multi-picture index (MPF, an APP2 segment) of a cleaned JPEG, written anew: its offsets
/// count from its own TIFF header, and its first entry gives the primary image's size, so bytes
/// the strip removes from the header (or the orientation it inserts) leave the index pointing at
/// the wrong place, and a gain map or depth map is lost to every reader that follows it.

#include <cstdint>
#include <optional>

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

/// The index's entries of a JPEG in memory: (size, offset from the index's TIFF header) of each
/// image, in order; absent when it has none it can read.
std::optional<std::vector<std::pair<std::uint32_t, std::uint32_t>>> multiPictureEntries(ByteSpan jpeg);

}  // namespace clarvo
