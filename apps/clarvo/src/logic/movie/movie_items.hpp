#pragma once
/// What a walked movie says about its maker, its moment and its place, for the analysis, the
/// inventory and the strip's report.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "movie.hpp"

namespace clarvo {

/// What a tag gives away.
enum class MovieTagKind { other, make, model, software, date, location, owner, identifier };

/// The kind of a tag by its key ("©mak", "com.apple.quicktime.make", "loci", …).
MovieTagKind movieTagKind(std::string_view key);

/// The analysis's view of a walked movie.
struct MovieSummary {
  std::optional<std::string> make, model, software, date;
  std::optional<Iso6709> position;  ///< from the first tag that gives one
  bool hasXmp = false;
  bool hasLocationTrack = false;              ///< a timed metadata track that may hold positions
  std::optional<std::int64_t> width, height;  ///< the first video track's
  std::optional<double> durationSeconds;
  std::int64_t metadataBytes = 0;  ///< the boxes the default strip removes
};
MovieSummary summarizeMovie(const MovieFile& file);

/// A timed metadata track whose keys or sample format say it carries positions (a `mebx` key
/// naming a location, GoPro's `gpmd`, `camm`).
bool carriesPositions(const MovieTrack& track);

}  // namespace clarvo
