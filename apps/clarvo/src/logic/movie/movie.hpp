#pragma once
/// The walk of a movie (MP4, QuickTime MOV, 3GP): the top-level boxes header by header, then the
/// `moov` box read whole and parsed into what the analysis, the inventory and the strip need: the
/// movie's and each track's header, the sample tables that say where samples lie, the user data
/// and metadata boxes. Memory stays bounded by `moov`: `mdat` is never read.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bmff_box.hpp"
#include "byte_source.hpp"
#include "jpeg.hpp"  // WalkStatus

namespace clarvo {

enum class MovieFlavour {
  iso,        ///< an ISO base media `ftyp` (isom, mp41, mp42, M4V, 3gp…)
  quickTime,  ///< the `qt  ` brand, or an old QuickTime file without `ftyp`
};

/// Why a movie the walk recognised is left as it is.
enum class MovieDecline {
  none,
  fragmented,     ///< `moof` or `mvex`: samples are described outside `moov`
  noMovieBox,     ///< no `moov`, or more than one
  movieBoxLarge,  ///< `moov` larger than kMaxMovieBoxBytes
  malformed,      ///< boxes or tables that contradict each other
};

/// Plain English for developers and the command line; empty for `none`.
const char* movieDeclineText(MovieDecline decline);

/// A full box's creation and modification times (seconds since 1904-01-01 UTC) and where they lie.
struct MovieTimes {
  std::uint64_t created = 0;
  std::uint64_t modified = 0;
  int version = 0;       ///< 0: 32-bit fields, 1: 64-bit fields
  std::int64_t at = 0;   ///< the creation field, in the moov buffer; the modification field follows
  std::int64_t box = 0;  ///< the header box they were read from, in the moov buffer
};

struct MovieTrack {
  BmffBox trak;  ///< boxes of a track are in moov buffer offsets
  std::uint32_t id = 0;
  std::string handler;      ///< the media handler: "vide", "soun", "meta", "text", "tmcd", …
  std::string sampleEntry;  ///< the first sample description's type: "avc1", "mp4a", "mebx", "gpmd", …
  std::vector<std::string> metadataKeys;              ///< key names a `mebx` entry declares
  std::optional<MovieTimes> headerTimes, mediaTimes;  ///< of tkhd and mdhd
  std::uint32_t mediaTimescale = 0;
  std::uint64_t mediaDuration = 0;
  double width = 0, height = 0;  ///< tkhd's presentation size
  bool externalData = false;     ///< a data reference that is not this file
  std::optional<BmffBox> stsd, stts, stsc, stsz, stz2, stco, co64;
  std::vector<BmffBox> metadataBoxes;  ///< the track's udta and meta

  /// A timed metadata track: what a phone or action camera writes its track of positions as.
  bool isTimedMetadata() const;
};

/// A value a metadata box of the movie holds, as the walk reads it.
struct MovieTag {
  std::string source;  ///< "udta", "keys" (moov/meta with mdta keys), "ilst" (iTunes-style), "loci"
  std::string key;     ///< the atom type ("©xyz") or the key's name ("com.apple.quicktime.make")
  std::string value;   ///< text as stored (UTF-8); a number written out; empty for binary data
  bool binary = false;
  std::int64_t size = 0;  ///< bytes of the value
};

struct MovieFile {
  MovieFlavour flavour = MovieFlavour::iso;
  std::vector<BmffBox> boxes;  ///< top-level, in file offsets
  std::size_t moovIndex = 0;
  Bytes moovBytes;  ///< the moov box, header included
  std::int64_t fileSize = 0;
  std::optional<MovieTimes> movieTimes;  ///< mvhd
  std::uint32_t timescale = 0;
  std::uint64_t duration = 0;
  std::vector<MovieTrack> tracks;
  std::vector<BmffBox> metadataBoxes;   ///< moov's own udta and meta
  std::vector<std::size_t> xmpBoxes;    ///< top-level uuid XMP boxes, indices into `boxes`
  std::vector<MovieTag> tags;           ///< what the metadata boxes hold, in file order
  std::vector<std::string> xmpPackets;  ///< udta/XMP_ packets (top-level ones are read on demand)

  const BmffBox& moovBox() const { return boxes[moovIndex]; }
  std::optional<double> durationSeconds() const;
};

/// The largest `moov` read: a phone's hour of 4K video describes its samples in a few megabytes.
inline constexpr std::int64_t kMaxMovieBoxBytes = 24LL * 1024 * 1024;

/// The 16 bytes naming a `uuid` box of XMP.
extern const std::uint8_t kXmpUuid[16];

/// True when the `ftyp` box at the start of `head` names a movie brand, or when the file starts
/// with a QuickTime top-level atom (`moov`, `mdat`, `wide`, `free`, `skip`) and has no `ftyp`.
std::optional<MovieFlavour> movieFlavourOf(ByteSpan head);

/// The walk: absent when it is not a movie or cannot be followed (`decline` then says why when
/// given), readFailed when a read failed. `out` is filled only when complete.
WalkStatus readMovieFile(ByteSource& source, MovieFile& out, MovieDecline* decline = nullptr);

/// Parses a moov box held in `bytes` (header included) into `file`; the reason it cannot otherwise.
MovieDecline parseMovieBox(ByteSpan bytes, MovieFile& file);

/// Where each chunk of a track lies and how long it is, from stco/co64, stsc and stsz/stz2, in
/// chunk order; absent when the tables contradict each other.
struct MovieChunk {
  std::int64_t offset = 0;
  std::int64_t length = 0;
  friend bool operator==(const MovieChunk&, const MovieChunk&) = default;
};
std::optional<std::vector<MovieChunk>> movieChunks(const MovieFile& file, const MovieTrack& track);

/// A position written as ISO 6709 ("+48.8584+002.2945+035.0/"): latitude, longitude, altitude.
struct Iso6709 {
  double latitude = 0;
  double longitude = 0;
  std::optional<double> altitude;
};
std::optional<Iso6709> parseIso6709(std::string_view text);

/// A time in seconds since 1904-01-01 UTC as "2024-05-17T09:30:00Z"; empty for 0.
std::string movieTimeText(std::uint64_t secondsSince1904);

}  // namespace clarvo
