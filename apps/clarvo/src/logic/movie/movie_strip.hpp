#pragma once
/// The strip of a movie: the metadata boxes go (user data, `meta` with its keys and items, XMP),
/// and under the thorough strip the header times and the timed tracks of positions too; not one
/// byte of any sample changes. Where the file shrinks, every chunk offset is moved with the data
/// it points to; when that cannot be done or proved, each removed box becomes a `free` box of the
/// same size instead, so that every offset stays true. The plan is proved before it is used.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "byte_source.hpp"
#include "movie.hpp"

namespace clarvo {

/// A stretch of the cleaned file: `length` bytes of the source from `from`, or (from -1) of the
/// strip's own bytes from `own`.
struct MoviePiece {
  std::int64_t at = 0;
  std::int64_t from = -1;
  std::int64_t length = 0;
  std::size_t own = 0;

  friend bool operator==(const MoviePiece&, const MoviePiece&) = default;
};

struct MovieStripPlan {
  std::vector<MoviePiece> pieces;  ///< in the order of the cleaned file
  Bytes own;
  std::int64_t size = 0;  ///< of the cleaned file
  bool compact = true;    ///< false: removed boxes became `free` boxes and no offset moved
};

/// Bytes of zeros the thorough strip writes over the samples of removed tracks, and of `free`
/// boxes standing for removed top-level boxes, at most: a phone's hour of positions is far less.
inline constexpr std::int64_t kMaxMovieZeroBytes = 16LL * 1024 * 1024;

/// The tracks the strip removes: under `thorough`, those whose samples are positions.
std::vector<std::uint32_t> removedMovieTracks(const MovieFile& file, bool thorough);

enum class MovieLayout {
  compactFirst,  ///< removed boxes go and offsets move; `free` boxes when that fails
  keepOffsets,   ///< only `free` boxes: the cleaned file is the source's size, every offset the same
};

/// Plans the strip of a movie walked from `source` and proves it by walking the cleaned file read
/// through the plan; absent when it cannot be done or proved (or a read fails: source.readFailed()).
std::optional<MovieStripPlan> planMovieStrip(const MovieFile& file, ByteSource& source, bool thorough,
                                             MovieLayout layout = MovieLayout::compactFirst);

/// True when the plan's file is `source` byte for byte (nothing to remove); absent when a read fails.
std::optional<bool> isIdentityPlan(const MovieStripPlan& plan, ByteSource& source);

/// Proves a cleaned movie against its source: every kept track with the same sample tables, and
/// each of its chunks, by the cleaned file's own offsets, lying where `pieces` put the source's
/// same chunk; the removed tracks' samples copied nowhere; no metadata box, XMP or tag left; under
/// `thorough` no header time and no track of positions.
bool movieSamplesCarried(const MovieFile& source, const MovieFile& cleaned,
                         std::span<const MoviePiece> pieces, bool thorough);

/// The strip as ranges of the source and bytes of its own, in the order of the cleaned file: the
/// walk, the plan, its proof, then the pieces. Emits nothing unless complete.
WalkStatus forEachKeptMovieRange(ByteSource& source, bool thorough,
                                 const std::function<void(std::int64_t, std::int64_t)>& emit,
                                 const std::function<void(ByteSpan)>& insert);

/// The in-memory strip, the reference of the ranges above; an unchanged copy when the walk or the
/// plan fails.
Bytes stripMovieMetadata(ByteSpan bytes, bool thorough);

}  // namespace clarvo
