#pragma once
/// What the data after a JPEG's last image says, when its writer is known: Samsung's trailer (a
/// directory "SEFH" and the mark "SEFT" at the very end) entry by entry, and the trailers of photo
/// managers (AFCP, FotoStation, Photo Mechanic) with the IPTC fields they hold.

#include <cstdint>
#include <string>
#include <vector>

#include "byte_source.hpp"
#include "inventory.hpp"

namespace clarvo {

enum class TrailerKind {
  unknown,
  samsung,
  afcp,           ///< "AXS!" or "AXS*": a file concatenation trailer (IPTC, thumbnail, text)
  fotoStation,    ///< ends with A1 B2 C3 D4
  photoMechanic,  ///< ends with "cbipcbbl"
};

/// "Samsung", "AFCP", ...; empty for `unknown`.
const char* trailerKindName(TrailerKind kind);

/// One thing a trailer holds, in words: a Samsung entry by its own name, an IPTC field by its name.
struct TrailerEntry {
  std::string name;
  std::string value;  ///< decoded where known ("2018:04:11 01:28:03.171+00:00"), else its size
  InventoryKind kind = InventoryKind::other;  ///< what it ties the photo to, if anything
  friend bool operator==(const TrailerEntry&, const TrailerEntry&) = default;
};

struct TrailerWords {
  TrailerKind kind = TrailerKind::unknown;
  std::vector<TrailerEntry> entries;
  bool hasIptc = false;
  friend bool operator==(const TrailerWords&, const TrailerWords&) = default;
};

/// Entries listed of one trailer at most.
inline constexpr std::size_t kMaxTrailerEntries = 32;
/// How much of a trailer's end (Samsung's directory) and of its start (the others) is read.
inline constexpr std::int64_t kTrailerWindow = 65536;

/// What the trailer at [offset, offset + size) of `source` holds; absent when a read fails.
std::optional<TrailerWords> describeTrailer(ByteSource& source, std::int64_t offset, std::int64_t size);

/// The same over the trailer's bytes, `start` its first bytes and `end` its last (the same bytes
/// when it fits the window), `size` its whole size.
TrailerWords describeTrailerBytes(ByteSpan start, ByteSpan end, std::int64_t size);

}  // namespace clarvo
