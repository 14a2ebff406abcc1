/*
 * Sorts a movie's tags into kinds and condenses a walked file into one summary. summarizeMovie
 * sends each tag key through movieTagKind, which tries an exact table and then a prefix, and fills
 * each text field from the first usable tag. It then falls back to the movie header for a missing
 * date and goes over the tracks and boxes for size, position tracks and the byte count of
 * metadata. carriesPositions serves the summary and also decides which tracks the thorough strip
 * removes.
 */
#include "movie_items.hpp"

#include <algorithm>
#include <array>

namespace clarvo {
namespace {

struct KeyRule {
  std::string_view key;
  MovieTagKind kind;
};
// QuickTime user data, Apple's mdta keys and the iTunes-style atoms a phone or ffmpeg writes.
constexpr std::array<KeyRule, 23> kKeyRules = {{
    {"\u00A9mak", MovieTagKind::make},
    {"com.apple.quicktime.make", MovieTagKind::make},
    {"\u00A9mod", MovieTagKind::model},
    {"com.apple.quicktime.model", MovieTagKind::model},
    {"com.android.model", MovieTagKind::model},
    {"\u00A9swr", MovieTagKind::software},
    {"\u00A9too", MovieTagKind::software},
    {"com.apple.quicktime.software", MovieTagKind::software},
    {"com.android.version", MovieTagKind::software},
    {"\u00A9day", MovieTagKind::date},
    {"com.apple.quicktime.creationdate", MovieTagKind::date},
    {"creation_time", MovieTagKind::date},
    {"\u00A9xyz", MovieTagKind::location},
    {"com.apple.quicktime.location.ISO6709", MovieTagKind::location},
    {"loci", MovieTagKind::location},
    {"loci.name", MovieTagKind::location},
    {"\u00A9aut", MovieTagKind::owner},
    {"\u00A9ART", MovieTagKind::owner},
    {"auth", MovieTagKind::owner},
    {"com.apple.quicktime.author", MovieTagKind::owner},
    {"\u00A9cpy", MovieTagKind::owner},
    {"com.apple.quicktime.content.identifier", MovieTagKind::identifier},
    {"com.android.capture.fps", MovieTagKind::other},
}};

}  // namespace

MovieTagKind movieTagKind(std::string_view key) {
  for (const KeyRule& rule : kKeyRules)
    if (rule.key == key) return rule.kind;
  // Runs after the exact table, so location keys that have no row of their own still count as
  // locations.
  if (key.starts_with("com.apple.quicktime.location.")) return MovieTagKind::location;
  return MovieTagKind::other;
}

bool carriesPositions(const MovieTrack& track) {
  if (!track.isTimedMetadata()) return false;
  if (track.sampleEntry == "gpmd" || track.sampleEntry == "camm") return true;
  // A case-sensitive substring search, so one key such as "com.apple.quicktime.location.ISO6709"
  // marks the whole track.
  return std::ranges::any_of(
      track.metadataKeys, [](const std::string& key) { return key.find("location") != std::string::npos; });
}

MovieSummary summarizeMovie(const MovieFile& file) {
  MovieSummary s;
  const auto first = [](std::optional<std::string>& slot, const MovieTag& tag) {
    // Binary and empty values leave the slot open for a later tag; once filled, it is not
    // overwritten.
    if (!slot && !tag.binary && !tag.value.empty()) slot = tag.value;
  };
  for (const MovieTag& tag : file.tags) {
    switch (movieTagKind(tag.key)) {
      case MovieTagKind::make:
        first(s.make, tag);
        break;
      case MovieTagKind::model:
        first(s.model, tag);
        break;
      case MovieTagKind::software:
        first(s.software, tag);
        break;
      case MovieTagKind::date:
        first(s.date, tag);
        break;
      case MovieTagKind::location:
        if (!s.position && !tag.binary) s.position = parseIso6709(tag.value);
        break;
      default:
        break;
    }
  }
  // A date tag wins over the header's creation time, and an empty text leaves the date absent.
  if (!s.date && file.movieTimes) {
    if (std::string when = movieTimeText(file.movieTimes->created); !when.empty()) s.date = when;
  }
  s.hasXmp = !file.xmpBoxes.empty() || !file.xmpPackets.empty();
  for (const MovieTrack& t : file.tracks) {
    s.hasLocationTrack = s.hasLocationTrack || carriesPositions(t);
    // Both sides must be at least 1 because the casts drop the fraction: 0.5 would otherwise be
    // stored as 0. A video track without a usable size is passed over for the next one.
    if (!s.width && t.handler == "vide" && t.width >= 1 && t.height >= 1) {
      s.width = static_cast<std::int64_t>(t.width);
      s.height = static_cast<std::int64_t>(t.height);
    }
    for (const BmffBox& b : t.metadataBoxes) s.metadataBytes += b.size;
  }
  s.durationSeconds = file.durationSeconds();
  for (const BmffBox& b : file.metadataBoxes) s.metadataBytes += b.size;
  // xmpBoxes holds indexes into file.boxes, not boxes.
  for (const std::size_t i : file.xmpBoxes) s.metadataBytes += file.boxes[i].size;
  return s;
}

}  // namespace clarvo
