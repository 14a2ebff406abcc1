/*
 * Lists a movie's metadata in the photo inventory: duration, tags, header times, tracks that carry
 * positions, then XMP. Tags come before XMP because both can supply the position and the first one
 * found is kept. The helpers map tag kinds and signed coordinates to the inventory's own forms.
 */
#include <algorithm>
#include <string>

#include "inventory_detail.hpp"
#include "movie.hpp"
#include "movie_items.hpp"

namespace clarvo::detail {
namespace {

// An XMP packet of a movie read at most; ExifTool's are a few KB.
constexpr std::int64_t kMaxMovieXmpBytes = 1 << 20;

InventoryKind kindOf(MovieTagKind kind) {
  switch (kind) {
    case MovieTagKind::make:
    case MovieTagKind::model:
      return InventoryKind::camera;
    case MovieTagKind::software:
      return InventoryKind::software;
    case MovieTagKind::date:
      return InventoryKind::date;
    case MovieTagKind::location:
      return InventoryKind::location;
    case MovieTagKind::owner:
      return InventoryKind::owner;
    case MovieTagKind::identifier:
      return InventoryKind::serial;
    case MovieTagKind::other:
      break;
  }
  return InventoryKind::other;
}

// The sign moves into the hemisphere letter: latitude -33.5 becomes 33.5 with 'S', while zero
// counts as 'N' or 'E'.
GpsPosition positionOf(const Iso6709& p) {
  GpsPosition gps;
  gps.latitude = gpsCoordinateOf(std::abs(p.latitude), p.latitude < 0 ? 'S' : 'N', true);
  gps.longitude = gpsCoordinateOf(std::abs(p.longitude), p.longitude < 0 ? 'W' : 'E', false);
  gps.altitudeMetres = p.altitude;
  return gps;
}

}  // namespace

// Returns false only when reading the source failed; a source without movie structure returns true
// and adds nothing.
bool listMovie(ByteSource& source, InventoryCollector& out) {
  MovieFile file;
  const auto status = readMovieFile(source, file);
  if (status == WalkStatus::readFailed) return false;
  if (status == WalkStatus::absent) return true;
  PhotoInventory& inventory = out.inventory();
  inventory.durationSeconds = file.durationSeconds();
  for (const MovieTag& tag : file.tags) {
    const MovieTagKind kind = movieTagKind(tag.key);
    // Binary values are listed by size alone and never parsed as a position.
    if (tag.binary) {
      out.addOpaque(InventoryGroup::movie, kindOf(kind), tag.key, InventoryValueForm::binary, tag.size);
      continue;
    }
    out.addText(InventoryGroup::movie, kindOf(kind), tag.key, tag.value);
    // A location that doesn't parse leaves the position unset, so a later tag can still fill it.
    if (kind == MovieTagKind::location && !inventory.gps)
      if (const auto p = parseIso6709(tag.value)) inventory.gps = positionOf(*p);
  }
  // The headers' moments after the tags: a date tag, when there is one, is what the card shows.
  if (file.movieTimes) {
    for (const auto& [name, when] : {std::pair{"CreateDate", file.movieTimes->created},
                                     std::pair{"ModifyDate", file.movieTimes->modified}}) {
      const std::string text = movieTimeText(when);
      if (!text.empty()) out.addText(InventoryGroup::movie, InventoryKind::date, name, text);
    }
  }
  for (const MovieTrack& t : file.tracks) {
    if (!carriesPositions(t)) continue;
    // Sample entry "mebx" with keys "a" and "b" is listed as "mebx, a, b".
    std::string what = t.sampleEntry;
    for (const std::string& key : t.metadataKeys) what += ", " + key;
    out.addText(InventoryGroup::movie, InventoryKind::location, "Track " + std::to_string(t.id), what);
  }
  for (const std::string& packet : file.xmpPackets) listXmp(packet, out);
  for (const std::size_t i : file.xmpBoxes) {
    const BmffBox& box = file.boxes[i];
    // The payload excludes the header: a 1000-byte box with a 24-byte header leaves 976 bytes.
    const std::int64_t size = box.size - box.headerSize;
    // An oversized packet is counted as omitted, and later boxes are still read.
    if (size > kMaxMovieXmpBytes) {
      out.omit(1);
      continue;
    }
    Bytes packet;
    // Either way the listing ends here and keeps the items already added; only a source read
    // failure is reported as false.
    if (!readBmffBytes(source, box.offset + box.headerSize, size, packet)) return !source.readFailed();
    listXmp({reinterpret_cast<const char*>(packet.data()), packet.size()}, out);
  }
  return true;
}

}  // namespace clarvo::detail
